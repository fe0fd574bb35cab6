#pragma once

#include "features/company/Records.h"
#include "features/sales/Sale.h"
#include "features/sessions/Records.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace tarnvale::alerts {

enum class AlertKind { tillOffline, largeRefund, cashVariance };

// One desktop notification: what it says, the event it is about (never
// announced twice) and the screen a click on it opens.
struct Alert {
    AlertKind kind = AlertKind::tillOffline;
    QString key;
    QString title;
    QString body;
    QString route;
    QString search; // what that screen looks for: a refund's sale identifier
    bool operator==(const Alert &) const = default;
};

// What the owner asked to be told about.
struct AlertThresholds {
    bool enabled = false;
    double refundAbove = 100;
    double varianceBeyond = 20;
    bool operator==(const AlertThresholds &) const = default;
};

// A refund among the sales, as found on a worker: its key (branch and
// identifier), where and how much.
struct RefundSeen {
    QString key;
    QString saleId;
    QString branchId;
    QString serial;
    double amount = 0;
    bool operator==(const RefundSeen &) const = default;
};

// The refunds of `sales`, in their order. Grows with the sales: run it on a worker.
std::vector<RefundSeen> refundsIn(const std::vector<sales::Sale> &sales);

// What a refund gave back: the larger of its total and its refund figure,
// whatever sign the till sent.
double refundAmount(const sales::Sale &sale);

// Counted cash less expected cash of a closed shift, from the list's own
// figures; none while it runs.
std::optional<double> listedVariance(const sessions::ShiftSession &session);

// An amount the owner types: digits with an optional point and up to two
// decimals, thousands commas allowed, blanks around; 0 up to a billion.
std::optional<double> amountFromInput(const QString &text);

// What is new since the baseline. Each source (tills, refunds, shifts)
// takes its first observation after reset() as the baseline: everything in
// it is remembered and nothing announced. Later observations announce each
// event not seen before that crosses its threshold, and remember every
// event seen, crossing or not, so a threshold lowered later never
// announces history.
class AlertTracker {
public:
    void reset();
    // One source starts again from a new baseline.
    void resetTills() { m_online.reset(); }
    void resetRefunds() { m_refunds.reset(); }
    void resetShifts() { m_closedShifts.reset(); }

    // A till that was online and is offline now, once per time it goes
    // offline; a till first seen offline is not one.
    std::vector<Alert> observeTills(const std::vector<company::Branch> &branches, const QDateTime &now);
    // A refund of more than `above`; `branchNames` names the branches.
    std::vector<Alert> observeRefunds(const std::vector<RefundSeen> &refunds, double above,
                                      const QHash<QString, QString> &branchNames);
    // A closed shift whose cash was out by more than `beyond` either way.
    // A shift seen while open is announced when it closes.
    std::vector<Alert> observeShifts(const std::vector<sessions::ShiftSession> &shifts, double beyond);

private:
    std::optional<QHash<QString, bool>> m_online;
    QHash<QString, int> m_offlineEpisodes;
    std::optional<QSet<QString>> m_refunds;
    std::optional<QSet<QString>> m_closedShifts;
};

} // namespace tarnvale::alerts
