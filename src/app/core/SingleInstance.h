#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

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
    // True when it showed one within `timeoutMs` (a start still on its way
    // up is waited for).
    bool activateRunning(int timeoutMs = 3000) const;

    // What a request from a second start runs: true when a window was
    // shown. A request before this is set is answered once it is.
    void setActivation(std::function<bool()> activate);

    QString serverName() const { return m_name; }

private:
    void answer(QLocalSocket *socket);

    QString m_name;
    QLocalServer m_server;
    std::function<bool()> m_activate;
    QList<QPointer<QLocalSocket>> m_waiting;
};

} // namespace tarnvale::app
