/*
 * Hashes and checks passwords, issues bearer tokens and finds their owners, and counts failed
 * sign-ins per e-mail. Tokens pass through the same hash when they are stored and when they are
 * looked up, so the store holds no token as sent. The throttle keeps its state in memory, one
 * queue of failure times per e-mail with the oldest in front. A sign-in asks waitFor() first and
 * reports failed() or succeeded() afterwards. Callers pass the time in as milliseconds.
 */
#include "Accounts.h"

#include <QCryptographicHash>

#include <sodium.h>

namespace tarnvale::service {

Accounts::Accounts(Store &store, bool fastHashing) : m_store(store), m_fast(fastHashing)
{
    if (sodium_init() < 0)
        throw StoreError("libsodium could not start");
    // The decoy needs m_fast to be set already, since it must cost the same to check as the hashes
    // this object makes.
    unsigned char raw[16];
    randombytes_buf(raw, sizeof raw);
    m_decoy = hashPassword(
        QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(raw), sizeof raw).toHex()));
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
    // The salt and cost are read out of the stored hash, so hashes made with either setting of
    // m_fast can be checked here.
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
    // The 32 random bytes become 43 characters that need no escaping in a header.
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

namespace tarnvale::service {

const QString &Accounts::decoyHash() const
{
    return m_decoy;
}

void SignInThrottle::forgetOld(std::deque<qint64> &times, qint64 nowMs) const
{
    // Times are in order, so the scan stops at the first recent one. A failure exactly kWindowMs
    // old is dropped.
    while (!times.empty() && times.front() <= nowMs - kWindowMs)
        times.pop_front();
}

std::optional<qint64> SignInThrottle::waitFor(const QString &email, qint64 nowMs)
{
    const auto found = m_failures.find(email.toLower());
    if (found == m_failures.end())
        return std::nullopt;
    forgetOld(found->second, nowMs);
    if (found->second.empty()) {
        m_failures.erase(found);
        return std::nullopt;
    }
    if (found->second.size() < size_t(kLimit))
        return std::nullopt;
    // With failures at minutes 0, 1, 2, 3 and 4 and the clock at minute 5, this gives 0 + 15 - 5 =
    // 10 minutes. It stays above zero because forgetOld() has just dropped everything older.
    return found->second.front() + kWindowMs - nowMs;
}

void SignInThrottle::failed(const QString &email, qint64 nowMs)
{
    if (m_failures.size() >= kMaxTracked) {
        // Forget the e-mails whose failures have all aged out; if every one
        // is recent, the one quiet the longest makes room.
        auto quietest = m_failures.end();
        for (auto it = m_failures.begin(); it != m_failures.end();) {
            forgetOld(it->second, nowMs);
            if (it->second.empty()) {
                it = m_failures.erase(it);
                continue;
            }
            if (quietest == m_failures.end() || it->second.back() < quietest->second.back())
                quietest = it;
            ++it;
        }
        if (m_failures.size() >= kMaxTracked)
            m_failures.erase(quietest);
    }
    std::deque<qint64> &times = m_failures[email.toLower()];
    forgetOld(times, nowMs);
    times.push_back(nowMs);
    // Sign-ins already being checked when the limit is reached can still fail, so the oldest time
    // goes and the front stays the one waitFor() counts from.
    if (times.size() > size_t(kLimit))
        times.pop_front();
}

void SignInThrottle::succeeded(const QString &email)
{
    m_failures.erase(email.toLower());
}

} // namespace tarnvale::service
