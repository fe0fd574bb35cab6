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
// What this process has read or written is remembered, so that a read of a
// known entry answers at once (peek) without asking the storage again; the
// box's lock makes this process the storage's only writer of these entries.
class CredentialStore {
public:
    virtual ~CredentialStore() = default;

    QCoro::Task<std::optional<QString>> read(QString key);
    QCoro::Task<void> write(QString key, QString value);
    QCoro::Task<void> remove(QString key);

    // The entry as last read or written here; nothing when never seen.
    std::optional<std::optional<QString>> peek(const QString &key) const;

protected:
    virtual QCoro::Task<std::optional<QString>> doRead(QString key) = 0;
    virtual QCoro::Task<void> doWrite(QString key, QString value) = 0;
    virtual QCoro::Task<void> doRemove(QString key) = 0;

private:
    QHash<QString, std::optional<QString>> m_known;
};

// Keeps the secrets in memory: for tests and for the self-test run.
class InMemoryCredentialStore final : public CredentialStore {
public:
    // Makes every later operation fail, as a locked or missing keyring would.
    void setFailing(bool failing) { m_failing = failing; }
    const QHash<QString, QString> &entries() const { return m_entries; }

protected:
    QCoro::Task<std::optional<QString>> doRead(QString key) override;
    QCoro::Task<void> doWrite(QString key, QString value) override;
    QCoro::Task<void> doRemove(QString key) override;

private:
    void check() const;
    QHash<QString, QString> m_entries;
    bool m_failing = false;
};

} // namespace tarnvale::store
