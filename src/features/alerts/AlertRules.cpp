/*
 * Turns successive lists of tills, refunds and shifts into alerts for what changed between them.
 * Sales pass through refundsIn() first, which reduces them to the keyed refunds observeRefunds()
 * takes; the other two observers read their records directly. A source's memory is an optional
 * container: when it holds no value, the next observation creates it and announces nothing, and
 * even an empty list counts as that baseline. Because the containers are separate, one source can
 * start again without the others losing what they have seen.
 */
#include "features/alerts/AlertRules.h"

#include "features/data/Formats.h"

#include <QRegularExpression>

#include <cmath>

namespace tarnvale::alerts {

namespace {

// The branch is part of the key, so equal identifiers at two branches stay two sales. Without an
// identifier, a sale of 12.5 at branch b1 and time 1000 becomes "b1/@1000:12.50".
QString saleKey(const sales::Sale &sale)
{
    // A sale without an identifier is known by its time and total.
    const QString id = sale.id.isEmpty()
        ? QStringLiteral("@%1:%2").arg(sale.createdAtMs).arg(sale.total(), 0, 'f', 2)
        : sale.id.toString();
    return sale.branchId() + QLatin1Char('/') + id;
}

QString shiftKey(const sessions::ShiftSession &shift)
{
    // Falls back from the identifier to the opening time; with neither the key is empty, and
    // observeShifts() leaves such a shift out.
    const QString id = !shift.id.isEmpty() ? shift.id
        : shift.openedAt                   ? QStringLiteral("@%1").arg(shift.openedAt->toMSecsSinceEpoch())
                                           : QString();
    if (id.isEmpty())
        return QString();
    return shift.branchId.value_or(QString()) + QLatin1Char('/') + id;
}

QString lastContact(const company::Branch &branch)
{
    if (!branch.lastSeenAt)
        return QString();
    return QStringLiteral(" (last contact %1)").arg(data::timeText(branch.lastSeenAt->toLocalTime()));
}

} // namespace

double refundAmount(const sales::Sale &sale)
{
    // Signs are dropped before comparing: a total of -30 with a refund figure of 45 gives 45.
    return std::max(std::abs(sale.total()), std::abs(sale.totalRefund()));
}

std::vector<RefundSeen> refundsIn(const std::vector<sales::Sale> &sales)
{
    std::vector<RefundSeen> out;
    for (const sales::Sale &sale : sales) {
        if (sales::isRefund(sale))
            out.push_back(
                {saleKey(sale), sale.id.toString(), sale.branchId(), sales::serialLabel(sale), refundAmount(sale)});
    }
    return out;
}

std::optional<double> listedVariance(const sessions::ShiftSession &session)
{
    // Only the two cash figures are filled in, so that cashVariance() can work from the list's
    // record without a fetched summary.
    sessions::ShiftSummary counted;
    counted.closingCash = session.closingCash;
    counted.expectedCash = session.expectedCash;
    return sessions::cashVariance(session, counted);
}

std::optional<double> amountFromInput(const QString &text)
{
    // Commas must group by threes: "1,234.5" is read as 1234.5, while "12,34" is refused. "5." and
    // ".5" pass; a lone point, a sign or an empty text does not.
    static const QRegularExpression shape(
        QStringLiteral(R"(^(?:\d{1,3}(?:,\d{3})+|\d+)(?:\.\d{0,2})?$|^\.\d{1,2}$)"));
    QString t = text.trimmed();
    if (!shape.match(t).hasMatch())
        return std::nullopt;
    t.remove(QLatin1Char(','));
    bool ok = false;
    const double value = t.toDouble(&ok);
    if (!ok || value > 1e9)
        return std::nullopt;
    return value;
}

void AlertTracker::reset()
{
    // m_offlineEpisodes stays, so a till's episode numbers keep rising across baselines and its
    // alert keys do not repeat.
    m_online.reset();
    m_refunds.reset();
    m_closedShifts.reset();
}

std::vector<Alert> AlertTracker::observeTills(const std::vector<company::Branch> &branches,
                                              const QDateTime &now)
{
    std::vector<Alert> out;
    const bool baseline = !m_online;
    if (baseline)
        m_online.emplace();
    for (const company::Branch &branch : branches) {
        const bool online = company::isBranchOnline(branch, now);
        const auto known = m_online->constFind(branch.id);
        // Only the step from online to offline counts. A till seen online, offline, offline,
        // online, offline gives two alerts, numbered 1 and 2. The remembered state must be read
        // before the insert below replaces it.
        if (!baseline && known != m_online->cend() && known.value() && !online) {
            const int episode = ++m_offlineEpisodes[branch.id];
            out.push_back(
                {AlertKind::tillOffline, QStringLiteral("till:%1:%2").arg(branch.id).arg(episode),
                 QStringLiteral("Till offline"),
                 QStringLiteral("%1 has stopped reporting%2.").arg(branch.name, lastContact(branch)),
                 QStringLiteral("/company"), QString()});
        }
        m_online->insert(branch.id, online);
    }
    return out;
}

std::vector<Alert> AlertTracker::observeRefunds(const std::vector<RefundSeen> &refunds, double above,
                                                const QHash<QString, QString> &branchNames)
{
    std::vector<Alert> out;
    const bool baseline = !m_refunds;
    if (baseline)
        m_refunds.emplace();
    for (const RefundSeen &refund : refunds) {
        if (m_refunds->contains(refund.key))
            continue;
        // Remembered before the threshold is tested, which also makes a refund listed twice in one
        // call count once.
        m_refunds->insert(refund.key);
        // The amount must be strictly greater: with a threshold of 100, a refund of 100.00 stays
        // silent and 100.01 is announced.
        if (baseline || !(refund.amount > above))
            continue;
        const QString where = branchNames.value(refund.branchId, refund.branchId);
        out.push_back({AlertKind::largeRefund, QStringLiteral("refund:") + refund.key,
                       QStringLiteral("Large refund"),
                       QStringLiteral("%1 refunded at %2 (%3).")
                           .arg(data::moneyText(refund.amount),
                                where.isEmpty() ? QStringLiteral("a till") : where, refund.serial),
                       QStringLiteral("/sales"), refund.saleId});
    }
    return out;
}

std::vector<Alert> AlertTracker::observeShifts(const std::vector<sessions::ShiftSession> &shifts,
                                               double beyond)
{
    std::vector<Alert> out;
    const bool baseline = !m_closedShifts;
    if (baseline)
        m_closedShifts.emplace();
    for (const sessions::ShiftSession &shift : shifts) {
        const std::optional<double> variance = listedVariance(shift);
        const QString key = shiftKey(shift);
        // A shift without a variance is skipped before its key is stored; storing it here would
        // silence the alert when it closes.
        if (!variance || key.isEmpty() || m_closedShifts->contains(key))
            continue;
        m_closedShifts->insert(key);
        // With a limit of 20, a variance of -25 is announced as 25 short, and one of exactly 20
        // either way is not.
        if (baseline || !(std::abs(*variance) > beyond))
            continue;
        const QString who = shift.cashierName ? QStringLiteral(" of ") + *shift.cashierName : QString();
        const QString where = shift.branchName.value_or(shift.branchId.value_or(QStringLiteral("a till")));
        out.push_back({AlertKind::cashVariance, QStringLiteral("shift:") + key,
                       QStringLiteral("Cash variance"),
                       QStringLiteral("A shift%1 at %2 closed %3 %4 (counted %5, expected %6).")
                           .arg(who, where, data::moneyText(std::abs(*variance)),
                                *variance < 0 ? QStringLiteral("short") : QStringLiteral("over"),
                                data::moneyText(shift.closingCash), data::moneyText(shift.expectedCash)),
                       QStringLiteral("/sessions"), QString()});
    }
    return out;
}

} // namespace tarnvale::alerts
