#include "app/core/SingleInstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QStandardPaths>
#include <QThread>

namespace tarnvale::app {

namespace {

const QByteArray kActivate = QByteArrayLiteral("activate\n");
const QByteArray kShown = QByteArrayLiteral("shown\n");
const QByteArray kNoWindow = QByteArrayLiteral("no window\n");

// Socket paths are short (about 100 bytes). The settings folder itself,
// in the user's home, is where no other user can take the name first; a
// folder too deep for that falls back to the user's runtime folder (mode
// 0700), named after the settings folder.
QString socketPath(const QString &folder)
{
    const QString own = QDir(folder).absoluteFilePath(QStringLiteral("instance"));
    if (own.toUtf8().size() < 100)
        return own;
    const QByteArray hash
        = QCryptographicHash::hash(QDir(folder).absolutePath().toUtf8(), QCryptographicHash::Sha256);
    const QString name = QStringLiteral("tarnvale-owner-") + QString::fromLatin1(hash.toHex().left(24));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && (runtime + QLatin1Char('/') + name).toUtf8().size() < 100)
        return runtime + QLatin1Char('/') + name;
    return name; // the system's folder for sockets, as a last resort
}

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent), m_name(socketPath(folder))
{
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                if (socket->readLine(64) != kActivate) {
                    socket->disconnectFromServer();
                    return;
                }
                if (m_activate)
                    answer(socket);
                else
                    m_waiting.append(socket);
            });
        }
    });
}

void SingleInstance::setActivation(std::function<bool()> activate)
{
    m_activate = std::move(activate);
    const auto waiting = std::exchange(m_waiting, {});
    for (const QPointer<QLocalSocket> &socket : waiting) {
        if (socket)
            answer(socket);
    }
}

void SingleInstance::answer(QLocalSocket *socket)
{
    socket->write(m_activate() ? kShown : kNoWindow);
    socket->flush();
    socket->disconnectFromServer();
}

bool SingleInstance::listen()
{
    // The caller holds the settings lock, so a socket left by an instance
    // that crashed is stale and may go.
    QLocalServer::removeServer(m_name);
    return m_server.listen(m_name);
}

bool SingleInstance::activateRunning(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running instance may hold the lock and not listen yet.
    for (;;) {
        socket.connectToServer(m_name);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(100);
    }
    socket.write(kActivate);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (!socket.canReadLine()) {
        if (!socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1))))
            return false;
    }
    return socket.readLine(64) == kShown;
}

} // namespace tarnvale::app
