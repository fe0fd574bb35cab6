#pragma once

#include "Accounts.h"
#include "Dialects.h"
#include "Store.h"

#include <QHttpServer>

#include <functional>

namespace tarnvale::service {

// The routes a branch's figures are read through: sales, shift sessions
// and their summaries, expenses, and the analytics of a time window. The
// owner must own the branch (another owner's: 403, unknown: 404).
class Reports {
public:
    Reports(Store &store, Accounts &accounts, std::function<qint64()> clock)
        : m_store(store), m_accounts(accounts), m_now(std::move(clock))
    {
    }

    void install(QHttpServer &server);

    // The window a request asks for: "start" and "end" as ISO 8601 instants,
    // each optional. Throws Refusal (400) for a malformed one.
    static Window windowOf(const QHttpServerRequest &request);

private:
    Branch ownedBranch(const QHttpServerRequest &request, const QString &branchId);
    ShiftFigures figuresOf(const Shift &shift);

    void sales(const QString &branchId, const QHttpServerRequest &request, QHttpServerResponder &responder);
    QHttpServerResponse shifts(const QString &branchId, const QHttpServerRequest &request);
    QHttpServerResponse shiftSummary(const QString &branchId, const QString &shiftId,
                                     const QHttpServerRequest &request);
    QHttpServerResponse expenses(const QString &branchId, const QHttpServerRequest &request);
    QHttpServerResponse summary(const QString &branchId, const QHttpServerRequest &request);
    QHttpServerResponse topProducts(const QString &branchId, const QHttpServerRequest &request);

    Store &m_store;
    Accounts &m_accounts;
    std::function<qint64()> m_now;
};

} // namespace tarnvale::service
