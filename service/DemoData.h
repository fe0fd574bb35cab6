#pragma once

#include "Accounts.h"
#include "History.h"
#include "Store.h"

#include <functional>

namespace tarnvale::service {

// The demo data set, the same every time (fixed seed): one demo owner with
// two companies (one with three branch tills, one with one; one till
// offline), their catalogues and trading history, and a second owner whose
// company the first may not see.
struct DemoData {
    static inline const QString kOwnerEmail = QStringLiteral("demo@tarnvale.example");
    static inline const QString kOtherEmail = QStringLiteral("other@tarnvale.example");
    static constexpr int kHistoryDays = 730;
    // The demo password: TARNVALE_DEMO_PASSWORD, else this one.
    static QString password();

    // Seeds the accounts, companies, branches and catalogues of an empty
    // database; does nothing when the demo owner exists. With `fleet` above
    // 0 the demo owner also has "Harbour Fleet", a company of that many
    // kiosk tills, all online (for load and soak runs).
    static void seed(Store &store, const Accounts &accounts, qint64 nowMs, int fleet = 0);

    // How each demo till trades (its catalogue read from the store), the
    // fleet's tills included.
    static std::vector<TillProfile> tills(Store &store);
    static constexpr int kMaxFleet = 500;

    static constexpr qint64 kCartClockAheadMs = 2 * 3600 * 1000;

    // The last-contact time a demo till reports at `nowMs`, if it reports:
    // Quay Street at every tick, Market Hall except for a quarter hour each
    // hour, Main Street every half hour (yet it sells in between), the
    // station cart with its clock ahead; the others not at all.
    static std::optional<qint64> heartbeatAt(const QString &branchId, qint64 lastSeenMs, qint64 nowMs);
    // One heartbeat round of the demo tills (the live simulation), but for
    // those `silent` says are quiet.
    static void heartbeat(Store &store, qint64 nowMs,
                          const std::function<bool(const QString &branchId)> &silent = {});
};

} // namespace tarnvale::service
