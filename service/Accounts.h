#pragma once

#include "Store.h"

#include <QByteArray>
#include <QString>

#include <deque>
#include <map>
#include <optional>

namespace tarnvale::service {

// Owners' credentials: salted slow password hashes (libsodium's Argon2id),
// and random bearer tokens stored only as their SHA-256 and expiring.
class Accounts {
public:
    // `fastHashing` lowers the hashing cost for tests and demo seeding;
    // the stored hash records its own parameters either way.
    explicit Accounts(Store &store, bool fastHashing = false);

    static constexpr qint64 kTokenLifetimeMs = qint64(30) * 24 * 3600 * 1000;

    QString hashPassword(const QString &password) const;
    static bool verifyPassword(const QString &hash, const QString &password);

    // A new token for the owner; only its hash is kept.
    QString issueToken(const QString &ownerId, qint64 nowMs);
    // The owner a "Bearer …" header belongs to, if the token is known and current.
    std::optional<Owner> ownerOfHeader(const QByteArray &authorization, qint64 nowMs) const;

    static QByteArray tokenHash(const QString &token);

    // A hash of no one's password, checked when the e-mail is unknown so that
    // a wrong e-mail takes as long to refuse as a wrong password.
    const QString &decoyHash() const;

private:
    Store &m_store;
    bool m_fast;
    QString m_decoy;
};

// Slows down guessing: after kLimit failed sign-ins for one e-mail within
// kWindowMs, that e-mail is refused until the oldest of them is kWindowMs old.
class SignInThrottle {
public:
    static constexpr int kLimit = 5;
    static constexpr qint64 kWindowMs = 15 * 60 * 1000;
    static constexpr size_t kMaxTracked = 10000; // e-mails remembered at once

    // How long the e-mail must wait (ms), if it must.
    std::optional<qint64> waitFor(const QString &email, qint64 nowMs);
    void failed(const QString &email, qint64 nowMs);
    void succeeded(const QString &email);

private:
    void forgetOld(std::deque<qint64> &times, qint64 nowMs) const;

    std::map<QString, std::deque<qint64>> m_failures; // by lower-case e-mail
};

} // namespace tarnvale::service
