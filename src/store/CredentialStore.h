#pragma once

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace tarnvale::store {

// The platform's protected per-user credential storage is missing, locked
// or failed; what() says why.
class CredentialError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

// Where the two secrets live. Every operation may throw CredentialError.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// Keeps the secrets in memory: for tests and for the self-test run.
class InMemoryCredentialStore final : public CredentialStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    // Makes every later operation fail, as a locked or missing keyring would.
    void setFailing(bool failing) { m_failing = failing; }
    const QHash<QString, QString> &entries() const { return m_entries; }

private:
    void check() const;
    QHash<QString, QString> m_entries;
    bool m_failing = false;
};

} // namespace tarnvale::store
