#pragma once

#include "Accounts.h"
#include "Reports.h"
#include "Store.h"

#include <QHttpServer>

#include <functional>

namespace tarnvale::service {

// The routes under /api/v1: accounts, companies and branch tills here, the
// branches' figures in Reports. Every call but sign-up and sign-in needs a
// current bearer token; an owner sees only their own companies and branches
// (another owner's: 403, unknown: 404).
class Api {
public:
    Api(Store &store, Accounts &accounts);

    void install(QHttpServer &server);
    // The clock (ms since the epoch); tests move it to expire tokens.
    void setClock(std::function<qint64()> clock) { m_now = std::move(clock); }

    // A fresh join code: 8 characters of an alphabet without look-alikes.
    static QString newJoinCode(const std::function<quint32(quint32)> &uniform);

private:
    QHttpServerResponse signup(const QHttpServerRequest &request);
    QHttpServerResponse login(const QHttpServerRequest &request);
    QHttpServerResponse updateProfile(const QHttpServerRequest &request);
    QHttpServerResponse companies(const QHttpServerRequest &request);
    QHttpServerResponse createCompany(const QHttpServerRequest &request);
    QHttpServerResponse branches(const QHttpServerRequest &request);

    Store &m_store;
    Accounts &m_accounts;
    std::function<qint64()> m_now;
    Reports m_reports;
};

} // namespace tarnvale::service
