#pragma once

#include "features/dashboard/BranchFigures.h"
#include "features/dashboard/PeriodBefore.h"
#include "features/dashboard/Records.h"
#include "features/data/ScopedData.h"
#include "features/settings/Preferences.h"

#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <qcoro/qcoroqmltask.h>

namespace tarnvale::dashboard {

// Home's figures against the same window one period back: the change of
// each key figure, and the earlier chart's buckets while the chart card
// asks for them. The holders of the period before load after the current
// ones (their loads wait for them), and follow them: a refresh of the
// current summary refreshes the earlier one.
class ComparisonView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Comparison)
    QML_SINGLETON

    // {netSales, orders, subtotal, discounts, refunds}, each
    // {percentText, arrow, tone ("better", "worse", "neutral"), spoken, tip}
    // (a plain value to QML, read key by key).
    Q_PROPERTY(QVariant changes READ changesValue NOTIFY changed)
    // The chart card's toggle, as stored.
    Q_PROPERTY(bool chartShown READ chartShown NOTIFY changed)
    // The period before's bucket totals while the toggle is on and they are
    // in; none otherwise.
    Q_PROPERTY(QList<double> chartTotals READ chartTotals NOTIFY changed)

public:
    ComparisonView(data::ScopedData<ScopeSummary> &current, data::ScopedData<SummaryBefore> &before,
                   data::ScopedDataBase &currentSales, data::ScopedData<ChartBefore> &chartBefore,
                   settings::Preferences &preferences, QObject *parent = nullptr);
    static ComparisonView *create(QQmlEngine *engine, QJSEngine *);

    QVariantMap changes() const;
    QVariant changesValue() const { return changes(); }
    bool chartShown() const { return m_preferences.chartPeriodBefore(); }
    QList<double> chartTotals() const;

    // Stores the toggle; an action result.
    Q_INVOKABLE QCoro::QmlTask setChartShown(bool shown);

Q_SIGNALS:
    void changed();

private:
    void onCurrentChanged();
    void onCurrentSalesChanged();
    void onPreferencesChanged();

    data::ScopedData<ScopeSummary> &m_current;
    data::ScopedData<SummaryBefore> &m_before;
    data::ScopedDataBase &m_currentSales;
    data::ScopedData<ChartBefore> &m_chartBefore;
    settings::Preferences &m_preferences;
    bool m_currentBusy = false;
    bool m_chartWanted = false;
};

} // namespace tarnvale::dashboard
