/*
 * Puts a memory of seen entries in front of the storage operations that a derived class supplies,
 * and provides one such storage that lives in a hash. The memory changes only after the storage
 * call has completed, so a throw leaves it as it was.
 */
#include "store/CredentialStore.h"

namespace tarnvale::store {

QCoro::Task<std::optional<QString>> CredentialStore::read(QString key)
{
    if (auto it = m_known.constFind(key); it != m_known.constEnd())
        co_return *it;
    std::optional<QString> value = co_await doRead(key);
    m_known.insert(key, value);
    co_return value;
}

QCoro::Task<void> CredentialStore::write(QString key, QString value)
{
    co_await doWrite(key, value);
    m_known.insert(key, value);
}

QCoro::Task<void> CredentialStore::remove(QString key)
{
    co_await doRemove(key);
    // Absence is remembered too, so a later read answers nothing without asking the storage.
    m_known.insert(key, std::nullopt);
}

std::optional<std::optional<QString>> CredentialStore::peek(const QString &key) const
{
    // The outer optional tells whether the key was seen, the inner one whether the entry exists.
    if (auto it = m_known.constFind(key); it != m_known.constEnd())
        return *it;
    return std::nullopt;
}

void InMemoryCredentialStore::check() const
{
    if (m_failing)
        throw CredentialError("The credential storage is not available.");
}

QCoro::Task<std::optional<QString>> InMemoryCredentialStore::doRead(QString key)
{
    check();
    auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> InMemoryCredentialStore::doWrite(QString key, QString value)
{
    check();
    m_entries.insert(key, value);
    co_return;
}

QCoro::Task<void> InMemoryCredentialStore::doRemove(QString key)
{
    check();
    m_entries.remove(key);
    co_return;
}

} // namespace tarnvale::store
