/*
 * Turns the loaded figures of the current window and the one before it into texts and tones for
 * QML, and decides when the earlier figures load. Signals of the current holders drive this: the
 * earlier summary is watched once the current one has an outcome, the earlier chart if the stored
 * toggle is on as well. No figures are kept here; changes() and chartTotals() read the holders
 * anew at each call, and the changed signal tells QML to read again. m_currentBusy and
 * m_chartWanted remember the last state seen, so a handler can tell a started load or a flipped
 * toggle from other signals.
 */
#include "features/dashboard/qml/ComparisonView.h"

#include "app/core/AppContext.h"

#include "features/dashboard/Comparison.h"
#include "features/data/Formats.h"
#include "features/data/QmlAction.h"
#include "features/settings/WindowBefore.h"

#include <QDateTime>

namespace tarnvale::dashboard {

namespace {

// The neutral case leaves the switch and shares the last return, which also gives a text for a
// value outside the enum.
QString toneName(FigureChange::Tone tone)
{
    switch (tone) {
    case FigureChange::Tone::better:
        return QStringLiteral("better");
    case FigureChange::Tone::worse:
        return QStringLiteral("worse");
    case FigureChange::Tone::neutral:
        break;
    }
    return QStringLiteral("neutral");
}

// Home's figures, each with which way it does better.
struct Figure {
    const char *key;
    // The captureless lambdas of the table convert to this plain function pointer, so the table
    // can stay constexpr.
    double (*of)(const SalesSummary &);
    bool count; // a number of sales, not money
    Better better;
};

// The keys become the keys of the map from changes(), so renaming one here breaks the QML that
// reads it. Order counts are widened to double to fit the shared signature; `count` turns them
// back into whole numbers for the text.
constexpr Figure kFigures[] = {
    {"netSales", [](const SalesSummary &s) { return netTotal(s); }, false, Better::higher},
    {"orders", [](const SalesSummary &s) { return double(s.salesCount); }, true, Better::higher},
    {"subtotal", [](const SalesSummary &s) { return s.subtotal; }, false, Better::higher},
    {"discounts", [](const SalesSummary &s) { return s.discountAmount; }, false, Better::lower},
    {"refunds", [](const SalesSummary &s) { return s.totalRefund; }, false, Better::lower},
};

} // namespace

// The holders and the preferences are kept as references, so they must outlive this object.
ComparisonView::ComparisonView(data::ScopedData<ScopeSummary> &current,
                               data::ScopedData<SummaryBefore> &before, data::ScopedDataBase &currentSales,
                               data::ScopedData<ChartBefore> &chartBefore, settings::Preferences &preferences,
                               QObject *parent)
    : QObject(parent),
      m_current(current),
      m_before(before),
      m_currentSales(currentSales),
      m_chartBefore(chartBefore),
      m_preferences(preferences),
      m_currentBusy(current.isBusy()),
      m_chartWanted(preferences.chartPeriodBefore())
{
    connect(&m_current, &data::ScopedDataBase::changed, this, &ComparisonView::onCurrentChanged);
    connect(&m_before, &data::ScopedDataBase::changed, this, &ComparisonView::changed);
    connect(&m_currentSales, &data::ScopedDataBase::changed, this, &ComparisonView::onCurrentSalesChanged);
    connect(&m_chartBefore, &data::ScopedDataBase::changed, this, &ComparisonView::changed);
    connect(&m_preferences, &settings::Preferences::changed, this, &ComparisonView::onPreferencesChanged);
    // Holders that finished loading before this object existed will not signal that again, so both
    // handlers run once by hand.
    onCurrentChanged();
    onCurrentSalesChanged();
}

// A start is a call that finds the holder busy when the last call did not. On a first load the
// status is still loading, so nothing is asked for; when it ends, the earlier figures are watched.
// On a later refresh the status stays ready while busy turns true, and that starts the reload.
void ComparisonView::onCurrentChanged()
{
    const bool busy = m_current.isBusy();
    const bool started = busy && !m_currentBusy;
    // Stored before the calls below, so a nested call of this handler does not take the same start
    // for a second one.
    m_currentBusy = busy;
    if (m_current.isWatched() && m_current.status() != data::LoadStatus::loading) {
        // The first outcome of the current figures brings in the earlier ones.
        m_before.watch();
    }
    // A refresh or tick of what is shown: the earlier figures follow (a
    // tick of their own that comes with it is skipped, as they are busy).
    if (started && m_current.status() == data::LoadStatus::ready && m_before.isWatched()
        && !m_before.isBusy())
        m_before.reload();
    // Sent even when no figure changed, as changes() depends on the holder's status too.
    Q_EMIT changed();
}

// Runs on signals of the current sales, at construction and when the toggle goes on. While the
// sales are still loading it does nothing; their next signal tries again.
void ComparisonView::onCurrentSalesChanged()
{
    if (m_chartWanted && m_currentSales.isWatched() && m_currentSales.status() != data::LoadStatus::loading)
        m_chartBefore.watch();
}

void ComparisonView::onPreferencesChanged()
{
    // The handler is not told which preference changed, so the toggle is compared with the value
    // last seen.
    const bool wanted = m_preferences.chartPeriodBefore();
    if (wanted != m_chartWanted) {
        // Must be set before onCurrentSalesChanged() runs below, which reads it.
        m_chartWanted = wanted;
        // On: the buckets are asked for; off: they are let go.
        if (m_chartBefore.isWatched())
            m_chartBefore.reload();
        else
            onCurrentSalesChanged();
    }
    // Sent for other preferences too, since the dates in the tips follow the period and the start
    // hour.
    Q_EMIT changed();
}

// Makes one entry per row of kFigures whatever has loaded, so QML finds all keys from the start.
QVariantMap ComparisonView::changes() const
{
    // The dates of the window the earlier figures were asked for, with the
    // time it was cut at; before they are in, the whole period before.
    const settings::BusinessDayPeriod period = m_preferences.businessDayPeriod();
    const settings::ReportWindow whole = settings::windowBefore(
        settings::reportWindow(QDateTime::currentDateTime(), m_preferences.businessDayStartHour(), period), period);
    QString dates = settings::windowDatesText(m_before.value() ? m_before.value()->window : whole);
    // If the whole window ends at 06:00 and the earlier figures were cut at 14:30 the day before,
    // 14:30 is added to the dates. Equal starts are required because a window of another day or
    // period may also end earlier without having been cut.
    if (m_before.value() && m_before.value()->window.end < whole.end && m_before.value()->window.start == whole.start)
        dates += QStringLiteral(", until ") + data::timeText(m_before.value()->window.end);
    // Not available once either load failed; on its way until then.
    const bool failed
        = m_before.status() == data::LoadStatus::failed || m_current.status() == data::LoadStatus::failed;
    // A value at hand wins over a failed status, so earlier figures that are still held stay in
    // the tip.
    const EarlierState state = m_before.value() ? EarlierState::ready
        : failed                                ? EarlierState::unavailable
                                                : EarlierState::loading;
    const std::optional<SalesSummary> now
        = m_current.value() ? std::optional(m_current.value()->total) : std::nullopt;
    const std::optional<SalesSummary> then
        = m_before.value() ? std::optional(m_before.value()->summary) : std::nullopt;

    QVariantMap out;
    for (const Figure &f : kFigures) {
        // Without current figures the earlier one is held back from the comparison as well;
        // otherwise the 0 standing in for them would be compared with it as a real figure.
        const std::optional<double> earlier = then ? std::optional(f.of(*then)) : std::nullopt;
        const FigureChange change
            = now ? compareFigures(f.of(*now), earlier, f.better) : compareFigures(0, std::nullopt, f.better);
        const QString earlierText = !earlier ? QString()
            : f.count                        ? QString::number(qint64(*earlier))
                                             : data::moneyText(*earlier);
        out.insert(QString::fromLatin1(f.key),
                   QVariantMap{{QStringLiteral("percentText"), change.percentText},
                               {QStringLiteral("arrow"), change.arrow},
                               {QStringLiteral("tone"), toneName(change.tone)},
                               {QStringLiteral("spoken"), change.spoken},
                               {QStringLiteral("tip"), earlierTip(dates, state, earlierText)}});
    }
    return out;
}

// The toggle is tested besides the value, so buckets the holder may still have are not drawn once
// it is off.
QList<double> ComparisonView::chartTotals() const
{
    if (!m_chartWanted || !m_chartBefore.value())
        return {};
    return m_chartBefore.value()->totals;
}

// Leaves m_chartWanted alone; onPreferencesChanged() updates it and starts the load.
QCoro::QmlTask ComparisonView::setChartShown(bool shown)
{
    return data::qmlAction(m_preferences.setChartPeriodBefore(shown));
}

// Called by the QML engine for the singleton. The engine takes over the object, so it gets no
// parent.
ComparisonView *ComparisonView::create(QQmlEngine *engine, QJSEngine *)
{
    app::AppContext &context = app::AppContext::of(engine);
    return new ComparisonView(context.summary(), context.summaryBefore(), context.salesList(),
                              context.chartBefore(), context.preferences());
}

} // namespace tarnvale::dashboard
