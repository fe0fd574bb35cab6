/*
 * Plays a fixed script of demo events against the store, timed from the run's start. Repeated
 * calls to step write a shift opening, a card sale, its refund and the shift's closing, in that
 * order. isSilent works from the clock alone and writes nothing.
 */
#include "LiveEvents.h"

namespace tarnvale::service {

namespace {
const QString kQuay = QStringLiteral("br_quay");
const QString kCashier = QStringLiteral("Avery Quinn");

Sale cateringOrder(Store &store, qint64 at, bool refund)
{
    Sale s;
    s.branchId = kQuay;
    s.createdMs = at;
    s.refund = refund;
    s.total = s.subtotal = LiveEvents::kOrderCents;
    s.cashier = kCashier;
    s.paymentMethod = QStringLiteral("card");
    s.orderType = QStringLiteral("take_away");
    const std::vector<Product> products = store.productsOf(QStringLiteral("cmp_harbour"));
    // The whole total goes on one line of 12 at 2000 cents each; with an empty catalogue the sale
    // has no lines.
    if (!products.empty())
        s.lines = {{products.front().id, 12, LiveEvents::kOrderCents / 12, products.front().costCents}};
    if (refund) {
        s.refunded = s.total;
        s.paymentStatus = QStringLiteral("refunded");
        s.saleStatus = QStringLiteral("refunded");
    } else {
        s.paymentStatus = QStringLiteral("paid");
        s.saleStatus = QStringLiteral("completed");
    }
    return s;
}
} // namespace

bool LiveEvents::isSilent(const QString &branchId, qint64 nowMs) const
{
    const qint64 since = nowMs - m_startMs;
    return branchId == QLatin1String("br_market") && since >= kLineDropsAfterMs
        && since < kLineDropsAfterMs + kLineDownForMs;
}

// Each block runs only when m_done has reached its number, then raises it, so a first call three
// minutes in falls through all four in order. Records carry their scheduled times, not nowMs.
void LiveEvents::step(Store &store, qint64 nowMs)
{
    Shift cover;
    cover.branchId = kQuay;
    cover.openedMs = m_startMs;
    cover.cashier = kCashier;
    cover.openingCash = 15000;
    if (m_done == 0) {
        store.putShift(cover);
        ++m_done;
    }
    if (m_done == 1 && nowMs >= m_startMs + kOrderAfterMs) {
        store.addSale(cateringOrder(store, m_startMs + kOrderAfterMs, false));
        ++m_done;
    }
    if (m_done == 2 && nowMs >= m_startMs + kRefundAfterMs) {
        store.addSale(cateringOrder(store, m_startMs + kRefundAfterMs, true));
        ++m_done;
    }
    if (m_done == 3 && nowMs >= m_startMs + kShiftClosesAfterMs) {
        cover.closedMs = m_startMs + kShiftClosesAfterMs;
        cover.cashVariance = kShortCents;
        store.putShift(cover);
        ++m_done;
    }
}

} // namespace tarnvale::service
