#pragma once

#include "Store.h"

#include <QByteArray>
#include <QString>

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

private:
    Store &m_store;
    bool m_fast;
};

} // namespace tarnvale::service
