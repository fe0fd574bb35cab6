/*
 * Performs each credential operation as one qtkeychain job: the job is created and given its key,
 * finished waits for its signal or the time-out, and the operation then reads the job's error and
 * result. After an answer the operation, or fail on its behalf, must release the job; after a
 * time-out the job is left to delete itself and must not be touched again.
 */
#include "store/KeychainCredentialStore.h"

#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>
#include <qt6keychain/keychain.h>

namespace tarnvale::store {

namespace {

// Runs a started job to its end or its time-out. Returns false when the
// job did not finish in time; it then deletes itself whenever it ends.
QCoro::Task<bool> finished(QKeychain::Job *job, std::chrono::milliseconds timeout)
{
    // By default a job deletes itself after finishing, but the callers still read its error and
    // text then.
    job->setAutoDelete(false);
    QPointer<QKeychain::Job> guard(job);
    // Started from the event loop, so that a job that fails at once still
    // finds the coroutine waiting for its signal.
    QTimer::singleShot(0, job, [job] { job->start(); });
    const auto done = co_await qCoro(job, &QKeychain::Job::finished, timeout);
    if (!done) {
        // The job may have been destroyed during the wait, which clears the guard.
        if (guard)
            QObject::connect(guard.data(), &QKeychain::Job::finished, guard.data(), &QObject::deleteLater);
        co_return false;
    }
    co_return true;
}

// A null job means the time-out was reached. Otherwise the reason is copied out before the job is
// released.
[[noreturn]] void fail(const QString &what, QKeychain::Job *job)
{
    const QString reason = job ? job->errorString() : QStringLiteral("no answer in time");
    if (job)
        job->deleteLater();
    throw CredentialError(
        QStringLiteral("The credential storage could not %1: %2").arg(what, reason).toStdString());
}

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_timeout(timeout)
{
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::doRead(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    if (!co_await finished(job, m_timeout))
        fail(QStringLiteral("read %1").arg(key), nullptr);
    if (job->error() == QKeychain::EntryNotFound) {
        job->deleteLater();
        co_return std::nullopt;
    }
    if (job->error() != QKeychain::NoError)
        fail(QStringLiteral("read %1").arg(key), job);
    const QString value = job->textData();
    job->deleteLater();
    co_return value;
}

QCoro::Task<void> KeychainCredentialStore::doWrite(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    if (!co_await finished(job, m_timeout))
        fail(QStringLiteral("store %1").arg(key), nullptr);
    if (job->error() != QKeychain::NoError)
        fail(QStringLiteral("store %1").arg(key), job);
    job->deleteLater();
}

QCoro::Task<void> KeychainCredentialStore::doRemove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    if (!co_await finished(job, m_timeout))
        fail(QStringLiteral("remove %1").arg(key), nullptr);
    // An entry that is already gone counts as removed, so a removal can be repeated.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        fail(QStringLiteral("remove %1").arg(key), job);
    job->deleteLater();
}

} // namespace tarnvale::store
