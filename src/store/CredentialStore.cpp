#include "store/CredentialStore.h"

namespace tarnvale::store {

void InMemoryCredentialStore::check() const
{
    if (m_failing)
        throw CredentialError("The credential storage is not available.");
}

QCoro::Task<std::optional<QString>> InMemoryCredentialStore::read(QString key)
{
    check();
    auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> InMemoryCredentialStore::write(QString key, QString value)
{
    check();
    m_entries.insert(key, value);
    co_return;
}

QCoro::Task<void> InMemoryCredentialStore::remove(QString key)
{
    check();
    m_entries.remove(key);
    co_return;
}

} // namespace tarnvale::store
