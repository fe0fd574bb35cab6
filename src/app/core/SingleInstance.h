#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace tarnvale::app {

// One running window per settings folder. The instance that holds the
// settings lock listens on a local socket; a second start that finds the
// lock taken calls on it, and the running instance brings its window to
// the front.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // `folder` names the settings folder the instances share.
    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);

    // Starts listening: to be called by the instance that holds the lock.
    // False when the socket cannot be made (the application runs on; a
    // second start then only reports that it is already running).
    bool listen();

    // From a second start: asks the running instance to show its window.
    // True when it answered within `timeoutMs`.
    bool activateRunning(int timeoutMs = 2000) const;

    QString serverName() const { return m_name; }

Q_SIGNALS:
    void activationRequested();

private:
    QString m_name;
    QLocalServer m_server;
};

} // namespace tarnvale::app
