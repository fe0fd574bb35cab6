#include "DemoData.h"

#include "Api.h"

#include <random>

namespace tarnvale::service {

QString DemoData::password()
{
    const QString fromEnvironment = qEnvironmentVariable("TARNVALE_DEMO_PASSWORD");
    return fromEnvironment.isEmpty() ? QStringLiteral("tarnvale-demo") : fromEnvironment;
}

void DemoData::seed(Store &store, const Accounts &accounts, qint64 nowMs)
{
    if (store.ownerByEmail(kOwnerEmail))
        return;
    std::mt19937 rng(20261216);
    const auto uniform
        = [&rng](quint32 n) { return quint32(std::uniform_int_distribution<quint32>(0, n - 1)(rng)); };

    store.addOwner({QStringLiteral("own_demo"), kOwnerEmail, QStringLiteral("Avery Quinn"),
                    QStringLiteral("owner"), accounts.hashPassword(password())});
    store.addOwner({QStringLiteral("own_other"), kOtherEmail, QStringLiteral("Other Owner"), QString(),
                    accounts.hashPassword(password())});

    store.addCompany({QStringLiteral("cmp_harbour"), QStringLiteral("own_demo"),
                      QStringLiteral("Harbour Foods"), Api::newJoinCode(uniform)});
    store.addCompany({QStringLiteral("cmp_northside"), QStringLiteral("own_demo"),
                      QStringLiteral("Northside Bakery"), Api::newJoinCode(uniform)});
    store.addCompany({QStringLiteral("cmp_other"), QStringLiteral("own_other"),
                      QStringLiteral("Elsewhere Ltd"), Api::newJoinCode(uniform)});

    const qint64 threeDaysAgo = nowMs - qint64(3) * 24 * 3600 * 1000;
    store.addBranch({QStringLiteral("br_quay"), QStringLiteral("cmp_harbour"), QStringLiteral("Quay Street"),
                     QStringLiteral("DT-1001"), QStringLiteral("online"), nowMs, Dialect::Current});
    store.addBranch({QStringLiteral("br_market"), QStringLiteral("cmp_harbour"),
                     QStringLiteral("Market Hall"), QStringLiteral("40213"), QStringLiteral("online"), nowMs,
                     Dialect::Legacy});
    store.addBranch({QStringLiteral("br_airport"), QStringLiteral("cmp_harbour"),
                     QStringLiteral("Airport Kiosk"), QStringLiteral("DT-1003"), QStringLiteral("offline"),
                     threeDaysAgo, Dialect::Mixed});
    store.addBranch({QStringLiteral("br_bakery"), QStringLiteral("cmp_northside"),
                     QStringLiteral("Main Street"), QStringLiteral("DT-2001"), QStringLiteral("online"),
                     nowMs, Dialect::Current});
    store.addBranch({QStringLiteral("br_other"), QStringLiteral("cmp_other"), QStringLiteral("Elsewhere"),
                     QStringLiteral("DT-9001"), QStringLiteral("online"), nowMs, Dialect::Current});
}

void DemoData::heartbeat(Store &store, qint64 nowMs)
{
    for (const QString &id : kOnlineBranches)
        store.touchBranch(id, nowMs);
}

} // namespace tarnvale::service
