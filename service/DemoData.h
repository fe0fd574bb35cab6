#pragma once

#include "Accounts.h"
#include "Store.h"

namespace tarnvale::service {

// The demo data set, the same every time (fixed seed): one demo owner with
// two companies (one with three branch tills, one with one; one till
// offline) and a second owner whose company the first may not see.
struct DemoData {
    static inline const QString kOwnerEmail = QStringLiteral("demo@tarnvale.example");
    static inline const QString kOtherEmail = QStringLiteral("other@tarnvale.example");
    // The demo password: TARNVALE_DEMO_PASSWORD, else this one.
    static QString password();

    // Seeds an empty database; does nothing when the demo owner exists.
    static void seed(Store &store, const Accounts &accounts, qint64 nowMs);

    // One heartbeat of every online till (the live simulation).
    static void heartbeat(Store &store, qint64 nowMs);

    static inline const QStringList kOnlineBranches{QStringLiteral("br_quay"), QStringLiteral("br_market"),
                                                    QStringLiteral("br_bakery")};
};

} // namespace tarnvale::service
