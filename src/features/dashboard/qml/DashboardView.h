#pragma once

#include "features/dashboard/Records.h"
#include "features/dashboard/SalesChart.h"
#include "features/data/ScopedData.h"
#include "features/sales/Sale.h"
#include "features/settings/Preferences.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QVariantList>

#include <qcoro/qcoroqmltask.h>

#include <memory>
#include <vector>

namespace tarnvale::dashboard {

using SalesList = std::shared_ptr<const std::vector<sales::Sale>>;

// The home screen's texts and figures over the summary, the top products and
// the sales list (the chart). The chart's buckets are built here when the
// sales list or the preferences change, never while painting.
class DashboardView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Dashboard)
    QML_SINGLETON

    // Header
    Q_PROPERTY(QString todayText READ todayText NOTIFY headerChanged)
    Q_PROPERTY(bool live READ live NOTIFY headerChanged)
    Q_PROPERTY(QString refreshModeText READ refreshModeText NOTIFY headerChanged)

    // Summary area: net sales, its breakdown, the key figures
    Q_PROPERTY(bool summaryFailed READ summaryFailed NOTIFY summaryChanged)
    Q_PROPERTY(QString summaryError READ summaryError NOTIFY summaryChanged)
    Q_PROPERTY(bool summaryBusy READ summaryBusy NOTIFY summaryChanged)
    Q_PROPERTY(QString netSalesText READ netSalesText NOTIFY summaryChanged)
    // [{label, amount}]: the seven parts of the net total, zeros included
    Q_PROPERTY(QVariantList breakdown READ breakdown NOTIFY summaryChanged)
    Q_PROPERTY(QString ordersText READ ordersText NOTIFY summaryChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY summaryChanged)
    Q_PROPERTY(QString discountsText READ discountsText NOTIFY summaryChanged)
    Q_PROPERTY(QString refundsText READ refundsText NOTIFY summaryChanged)

    // Chart card
    Q_PROPERTY(bool chartLoading READ chartLoading NOTIFY chartChanged)
    Q_PROPERTY(bool chartFailed READ chartFailed NOTIFY chartChanged)
    Q_PROPERTY(QString chartTitle READ chartTitle NOTIFY chartChanged)
    Q_PROPERTY(QString chartSubtitle READ chartSubtitle NOTIFY chartChanged)
    Q_PROPERTY(QList<double> chartTotals READ chartTotals NOTIFY chartChanged)
    Q_PROPERTY(QStringList chartAxisLabels READ chartAxisLabels NOTIFY chartChanged)
    Q_PROPERTY(QString chartTotalText READ chartTotalText NOTIFY chartChanged)
    Q_PROPERTY(QString chartAverageText READ chartAverageText NOTIFY chartChanged)
    Q_PROPERTY(QString chartPeakText READ chartPeakText NOTIFY chartChanged)

    // Top products: [{name, soldText, revenueText, profitText}] in list order
    Q_PROPERTY(bool productsFailed READ productsFailed NOTIFY productsChanged)
    Q_PROPERTY(QString productsError READ productsError NOTIFY productsChanged)
    Q_PROPERTY(bool productsBusy READ productsBusy NOTIFY productsChanged)
    Q_PROPERTY(QVariantList products READ products NOTIFY productsChanged)

    // A refresh started here is running.
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    DashboardView(data::ScopedData<SalesSummary> &summary,
                  data::ScopedData<std::vector<TopProduct>> &topProducts,
                  data::ScopedData<SalesList> &salesList, settings::Preferences &preferences,
                  QObject *parent = nullptr);
    static DashboardView *create(QQmlEngine *engine, QJSEngine *);

    QString todayText() const;
    bool live() const { return m_preferences.autoRefreshEnabled(); }
    QString refreshModeText() const { return live() ? QStringLiteral("Live") : QStringLiteral("Manual"); }

    bool summaryFailed() const;
    QString summaryError() const;
    bool summaryBusy() const { return m_summary.isBusy(); }
    QString netSalesText() const;
    QVariantList breakdown() const;
    QString ordersText() const { return QString::number(currentSummary().salesCount); }
    QString subtotalText() const;
    QString discountsText() const;
    QString refundsText() const;

    // Nothing to draw until the sales list arrives: a first load, a new
    // scope or range, a retry after a failure. A refresh or a tick keeps
    // the chart drawn until the new buckets replace it.
    bool chartLoading() const
    {
        return m_salesList.isBusy() && m_salesList.status() != data::LoadStatus::ready;
    }
    bool chartFailed() const;
    QString chartTitle() const;
    QString chartSubtitle() const;
    QList<double> chartTotals() const { return m_chartTotals; }
    QStringList chartAxisLabels() const { return m_chartLabels; }
    QString chartTotalText() const { return m_figures.totalText; }
    QString chartAverageText() const { return m_figures.averageText; }
    QString chartPeakText() const { return m_figures.peakText; }

    bool productsFailed() const;
    QString productsError() const;
    bool productsBusy() const { return m_topProducts.isBusy(); }
    QVariantList products() const;

    bool refreshing() const { return m_refreshing > 0; }

    // The first call starts the three loads; later calls do nothing.
    Q_INVOKABLE void watch();
    // Reloads the summary, the top products and the sales list together, so
    // the net sales and the chart always come from the same moment; ends
    // (with an action result) when all three have finished, whatever their
    // outcome.
    Q_INVOKABLE QCoro::QmlTask refresh();
    // The summary area's Retry: the summary with the sales list of its chart.
    Q_INVOKABLE QCoro::QmlTask retrySummary();
    // The top products' Retry.
    Q_INVOKABLE QCoro::QmlTask retryProducts();

Q_SIGNALS:
    void headerChanged();
    void summaryChanged();
    void chartChanged();
    void productsChanged();
    void refreshingChanged();

private:
    SalesSummary currentSummary() const;
    void rebuildChart();
    void onSalesListChanged();
    void onPreferencesChanged();
    void onProductsChanged();
    QCoro::Task<void> runRefresh(QList<data::ScopedDataBase *> holders);

    data::ScopedData<SalesSummary> &m_summary;
    data::ScopedData<std::vector<TopProduct>> &m_topProducts;
    data::ScopedData<SalesList> &m_salesList;
    settings::Preferences &m_preferences;

    // What the chart was last built from.
    SalesList m_chartSales;
    int m_chartStartHour = -1;
    settings::BusinessDayPeriod m_chartPeriod = settings::BusinessDayPeriod::oneDay;
    QList<double> m_chartTotals;
    QStringList m_chartLabels;
    ChartFigures m_figures;
    // The list shown: kept while a new scope, start hour or range loads,
    // replaced by what that load publishes.
    std::vector<TopProduct> m_shownProducts;
    int m_refreshing = 0;
};

} // namespace tarnvale::dashboard
