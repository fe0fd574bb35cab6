#pragma once

#include "Accounts.h"
#include "Reports.h"
#include "Store.h"

#include <QHttpServer>
#include <QObject>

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
    // Password hashing is slow on purpose: these three hash on a worker
    // thread and answer when it is done, so other requests go on meanwhile.
    void signup(const QHttpServerRequest &request, QHttpServerResponder &responder);
    void login(const QHttpServerRequest &request, QHttpServerResponder &responder);
    void updateProfile(const QHttpServerRequest &request, QHttpServerResponder &responder);
    QHttpServerResponse companies(const QHttpServerRequest &request);
    QHttpServerResponse createCompany(const QHttpServerRequest &request);
    QHttpServerResponse branches(const QHttpServerRequest &request);

    Store &m_store;
    Accounts &m_accounts;
    std::function<qint64()> m_now;
    Reports m_reports;
    SignInThrottle m_throttle;
    QObject m_mainThread; // where the answers to hashed requests are written
};

} // namespace tarnvale::service
