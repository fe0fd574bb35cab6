#include "Accounts.h"

#include <QCryptographicHash>

#include <sodium.h>

namespace tarnvale::service {

Accounts::Accounts(Store &store, bool fastHashing) : m_store(store), m_fast(fastHashing)
{
    if (sodium_init() < 0)
        throw StoreError("libsodium could not start");
}

QString Accounts::hashPassword(const QString &password) const
{
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const auto ops = m_fast ? crypto_pwhash_OPSLIMIT_MIN : crypto_pwhash_OPSLIMIT_INTERACTIVE;
    const auto mem = m_fast ? crypto_pwhash_MEMLIMIT_MIN : crypto_pwhash_MEMLIMIT_INTERACTIVE;
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), ops, mem) != 0)
        throw StoreError("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool Accounts::verifyPassword(const QString &hash, const QString &password)
{
    const QByteArray h = hash.toLatin1();
    const QByteArray p = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), p.constData(), quint64(p.size())) == 0;
}

QByteArray Accounts::tokenHash(const QString &token)
{
    return QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256);
}

QString Accounts::issueToken(const QString &ownerId, qint64 nowMs)
{
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    const QString token
        = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(raw), sizeof raw)
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    m_store.addToken(tokenHash(token), ownerId, nowMs + kTokenLifetimeMs);
    return token;
}

std::optional<Owner> Accounts::ownerOfHeader(const QByteArray &authorization, qint64 nowMs) const
{
    static const QByteArray prefix("Bearer ");
    if (!authorization.startsWith(prefix))
        return std::nullopt;
    const QString token = QString::fromLatin1(authorization.mid(prefix.size()).trimmed());
    if (token.isEmpty())
        return std::nullopt;
    const auto ownerId = m_store.ownerOfToken(tokenHash(token), nowMs);
    return ownerId ? m_store.ownerById(*ownerId) : std::nullopt;
}

} // namespace tarnvale::service
