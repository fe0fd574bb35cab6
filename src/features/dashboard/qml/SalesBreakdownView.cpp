/*
 * Splits the sales list by payment method, cashier or order type and hands QML one row of ready
 * texts per group. Each change of the list starts rebuild(), which does the counting on a worker
 * thread and keeps the outcome for all dimensions in m_shown. Switching the dimension therefore
 * just reads another part of it, with no new build. m_asked and m_generation describe the newest
 * request, so an older result that arrives late is dropped.
 */
#include "features/dashboard/qml/SalesBreakdownView.h"

#include "app/core/AppContext.h"

#include "features/data/Formats.h"

#include <QPointer>
#include <QVariantMap>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <new>

namespace tarnvale::dashboard {

namespace {

// The singular is used for exactly 1, so an empty group reads "0 sales".
QString countText(qint64 count, bool refunds)
{
    if (refunds)
        return count == 1 ? QStringLiteral("1 refund") : QStringLiteral("%1 refunds").arg(count);
    return count == 1 ? QStringLiteral("1 sale") : QStringLiteral("%1 sales").arg(count);
}

// `shared` says whether shares mean anything. If not, the text is "--", the number 0.0, and the
// description leaves the share out.
QVariantMap rowMap(const BreakdownRow &row, bool shared)
{
    const QString total = data::moneyText(row.total);
    const QString count = countText(row.count, row.refunds);
    const QString share = shared ? data::shareText(row.share) : QStringLiteral("--");
    // The sentence for refunds already says they are taken off, so the share's sign is turned:
    // -0.05 is passed on as 0.05. The share text above keeps the sign.
    QString description;
    if (row.refunds)
        description = shared ? QStringLiteral("%1 from %2, taken off the sales: %3 of their total.")
                                   .arg(total, count, data::shareText(-row.share))
                             : QStringLiteral("%1 from %2, taken off the sales.").arg(total, count);
    else
        description = shared ? QStringLiteral("%1 from %2, %3 of the sales.").arg(total, count, share)
                             : QStringLiteral("%1 from %2.").arg(total, count);
    // Sales files a refund without an order type under "Refund", not "Sale",
    // so only a named order type brings its refunds along.
    if (row.orderTypeFilter && *row.orderTypeFilter == sales::orderTypeLabel(sales::Sale{}))
        description += QStringLiteral(" Opens Sales filtered to %1.").arg(*row.orderTypeFilter);
    else if (row.orderTypeFilter)
        description += QStringLiteral(" Opens Sales filtered to %1, where refunds of that order type are "
                                      "listed too.")
                           .arg(*row.orderTypeFilter);
    // An empty filter stands for a row that has no order type to filter by.
    return {{QStringLiteral("label"), row.label},
            {QStringLiteral("totalText"), total},
            {QStringLiteral("countText"), count},
            {QStringLiteral("shareText"), share},
            {QStringLiteral("share"), shared ? row.share : 0.0},
            {QStringLiteral("refunds"), row.refunds},
            {QStringLiteral("filter"), row.orderTypeFilter.value_or(QString())},
            {QStringLiteral("description"), description}};
}

} // namespace

SalesBreakdownView::SalesBreakdownView(data::ScopedData<SalesList> &salesList, QObject *parent)
    : QObject(parent), m_salesList(salesList)
{
    connect(&m_salesList, &data::ScopedDataBase::changed, this, [this] { rebuild(); });
    // A list loaded before this object existed will not be signalled again, so the first build is
    // started here.
    rebuild();
}

// The position in this list is the number setDimension() casts to BreakdownBy, so the order must
// follow that enum.
QStringList SalesBreakdownView::dimensions() const
{
    return {QStringLiteral("Payment method"), QStringLiteral("Cashier"), QStringLiteral("Order type")};
}

void SalesBreakdownView::setDimension(int dimension)
{
    // The range is checked before the cast, as the number comes from outside. The dimension
    // already chosen sends no signal.
    if (dimension < 0 || dimension >= kBreakdownDimensions || dimension == int(m_dimension))
        return;
    m_dimension = BreakdownBy(dimension);
    Q_EMIT changed();
}

QVariantList SalesBreakdownView::rows() const
{
    QVariantList out;
    // With a sales total of zero or less, a share of it would have no sensible value.
    const bool shared = m_shown.salesTotal > 0;
    for (const BreakdownRow &row : m_shown.by(m_dimension))
        out.append(rowMap(row, shared));
    return out;
}

QCoro::Task<void> SalesBreakdownView::rebuild()
{
    const SalesList list = m_salesList.value().value_or(nullptr);
    // A tick that found nothing new publishes the same list.
    if (data::isSameShared(m_asked, list))
        co_return;
    // Recorded before the await, so a repeated signal for this list returns early while it is
    // being counted.
    m_asked = list;
    const quint64 generation = ++m_generation;
    // The first argument is false if a list is there but the rows shown were made without one; the
    // second is true while the worker runs.
    m_load.setPresented(m_ofSales || !list, true);
    QPointer<SalesBreakdownView> self(this);
    // The future is made in a statement of its own: GCC 12 destroys the
    // temporaries of a co_await expression (here a lambda holding the
    // list) twice.
    QFuture<SalesBreakdown> making = QtConcurrent::run([list] {
        // No list gives an empty breakdown through the same path, so the lines after the await
        // still end the building state.
        if (!list)
            return SalesBreakdown{};
        try {
            return breakDownSales(*list);
        } catch (const std::bad_alloc &) {
            return SalesBreakdown{}; // no room: no rows
        }
    });
    SalesBreakdown made = co_await making;
    // `self` is tested before the counter, which is gone if the view was destroyed meanwhile.
    if (!self || generation != m_generation)
        co_return; // gone, or a newer list came
    m_shown = std::move(made);
    m_ofSales = list != nullptr;
    m_load.setPresented(true, false);
    Q_EMIT changed();
}

SalesBreakdownView *SalesBreakdownView::create(QQmlEngine *engine, QJSEngine *)
{
    return new SalesBreakdownView(app::AppContext::of(engine).salesList());
}

} // namespace tarnvale::dashboard
