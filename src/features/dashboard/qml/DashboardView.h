#pragma once

#include "features/dashboard/BranchFigures.h"
#include "features/dashboard/Records.h"
#include "features/dashboard/SalesChart.h"
#include "features/data/LoadState.h"
#include "features/data/ScopedData.h"
#include "features/sales/Sale.h"
#include "features/settings/Preferences.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <qcoro/qcoroqmltask.h>

#include <memory>
#include <vector>

namespace tarnvale::dashboard {

using SalesList = std::shared_ptr<const std::vector<sales::Sale>>;

// The home screen's texts and figures over the summary, the top products and
// the sales list (the chart), with one load state per area. The chart's
// buckets are built here when the sales list or the preferences change,
// never while painting.
class DashboardView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Dashboard)
    QML_SINGLETON

    // Header
    Q_PROPERTY(QString todayText READ todayText NOTIFY headerChanged)
    Q_PROPERTY(bool live READ live NOTIFY headerChanged)
    Q_PROPERTY(QString refreshModeText READ refreshModeText NOTIFY headerChanged)
    // What each key figure counts, and over which window: {netSales,
    // orders, subtotal, discounts, refunds}.
    Q_PROPERTY(QVariantMap tips READ tips NOTIFY headerChanged)

    // Summary area: net sales, its breakdown, the key figures. Its Retry
    // loads the sales list of the chart too.
    Q_PROPERTY(tarnvale::data::LoadState *summaryLoad READ summaryLoad CONSTANT)
    Q_PROPERTY(QString netSalesText READ netSalesText NOTIFY summaryChanged)
    // [{label, amount}]: the seven parts of the net total, zeros included
    Q_PROPERTY(QVariantList breakdown READ breakdown NOTIFY summaryChanged)
    Q_PROPERTY(QString ordersText READ ordersText NOTIFY summaryChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY summaryChanged)
    Q_PROPERTY(QString discountsText READ discountsText NOTIFY summaryChanged)
    Q_PROPERTY(QString refundsText READ refundsText NOTIFY summaryChanged)

    // Chart card, over the sales list
    Q_PROPERTY(tarnvale::data::LoadState *chartLoad READ chartLoad CONSTANT)
    Q_PROPERTY(QString chartTitle READ chartTitle NOTIFY chartChanged)
    Q_PROPERTY(QString chartSubtitle READ chartSubtitle NOTIFY chartChanged)
    Q_PROPERTY(QList<double> chartTotals READ chartTotals NOTIFY chartChanged)
    Q_PROPERTY(QStringList chartAxisLabels READ chartAxisLabels NOTIFY chartChanged)
    Q_PROPERTY(QString chartTotalText READ chartTotalText NOTIFY chartChanged)
    Q_PROPERTY(QString chartAverageText READ chartAverageText NOTIFY chartChanged)
    Q_PROPERTY(QString chartPeakText READ chartPeakText NOTIFY chartChanged)

    // Top products: [{name, soldText, revenueText, profitText}] in list order
    Q_PROPERTY(tarnvale::data::LoadState *productsLoad READ productsLoad CONSTANT)
    Q_PROPERTY(QVariantList products READ products NOTIFY productsChanged)
    // "All time" when the window held no product sales and the best sellers
    // of all time are shown instead; empty otherwise.
    Q_PROPERTY(QString productsCaption READ productsCaption NOTIFY productsChanged)

    // A refresh started here is running.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    DashboardView(data::ScopedData<ScopeSummary> &summary,
                  data::ScopedData<TopProducts> &topProducts,
                  data::ScopedData<SalesList> &salesList, settings::Preferences &preferences,
                  QObject *parent = nullptr);
    static DashboardView *create(QQmlEngine *engine, QJSEngine *);

    QString todayText() const;
    bool live() const { return m_preferences.autoRefreshEnabled(); }
    QString refreshModeText() const { return live() ? QStringLiteral("Live") : QStringLiteral("Manual"); }
    QVariantMap tips() const;

    data::LoadState *summaryLoad() { return &m_summaryLoad; }
    QString netSalesText() const;
    QVariantList breakdown() const;
    QString ordersText() const { return QString::number(currentSummary().salesCount); }
    QString subtotalText() const;
    QString discountsText() const;
    QString refundsText() const;

    data::LoadState *chartLoad() { return &m_chartLoad; }
    QString chartTitle() const;
    QString chartSubtitle() const;
    QList<double> chartTotals() const { return m_chartTotals; }
    QStringList chartAxisLabels() const { return m_chartLabels; }
    QString chartTotalText() const { return m_figures.totalText; }
    QString chartAverageText() const { return m_figures.averageText; }
    QString chartPeakText() const { return m_figures.peakText; }

    data::LoadState *productsLoad() { return &m_productsLoad; }
    QVariantList products() const;
    QString productsCaption() const
    {
        return m_shownProducts.allTime && !m_shownProducts.products.empty() ? QStringLiteral("All time") : QString();
    }

    bool refreshing() const { return m_refreshing > 0; }

    // The first call starts the three loads; later calls do nothing.
    Q_INVOKABLE void watch();
    // Reloads the summary, the top products and the sales list together, so
    // the net sales and the chart always come from the same moment; ends
    // (with an action result) when all three have finished, whatever their
    // outcome.
    Q_INVOKABLE QCoro::QmlTask refresh();

Q_SIGNALS:
    void headerChanged();
    void summaryChanged();
    void chartChanged();
    void productsChanged();
    void refreshingChanged();

private:
    SalesSummary currentSummary() const;
    // Buckets the sales list on a worker thread; only the finished chart is
    // swapped in here, and only while no newer build was asked for.
    QCoro::Task<void> rebuildChart();
    void onSalesListChanged();
    void onPreferencesChanged();
    void onProductsChanged();
    QCoro::Task<void> runRefresh(QList<data::ScopedDataBase *> holders);

    data::ScopedData<ScopeSummary> &m_summary;
    data::ScopedData<TopProducts> &m_topProducts;
    data::ScopedData<SalesList> &m_salesList;
    settings::Preferences &m_preferences;

    // What the chart was last asked to be built from, and whether the chart
    // shown was built from a loaded list.
    quint64 m_chartGeneration = 0;
    bool m_chartOfSales = false;
    int m_chartStartHour = -1;
    settings::BusinessDayPeriod m_chartPeriod = settings::BusinessDayPeriod::oneDay;
    std::weak_ptr<const std::vector<sales::Sale>> m_chartList;
    std::optional<settings::ReportWindow> m_chartWindow;
    QList<double> m_chartTotals;
    QStringList m_chartLabels;
    ChartFigures m_figures;
    // The list shown: kept while a new scope, start hour or range loads,
    // replaced by what that load publishes.
    TopProducts m_shownProducts;
    int m_refreshing = 0;

    data::LoadState m_summaryLoad{m_summary, api::Failure::Wording::textForm,
                                  [this] { return runRefresh({&m_summary, &m_salesList}); }};
    data::LoadState m_chartLoad{m_salesList};
    data::LoadState m_productsLoad{m_topProducts, api::Failure::Wording::textForm,
                                   [this] { return runRefresh({&m_topProducts}); }};
};

} // namespace tarnvale::dashboard
