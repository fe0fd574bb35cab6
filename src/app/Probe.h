#pragma once

#include "app/WindowDriver.h"

#include <QLocalServer>
#include <QObject>
#include <QStringList>

#include <memory>

class QLocalSocket;

namespace tarnvale::app {

struct Running;
class Router;

// A diagnostic channel through which a test in another process reads and
// drives the window as a person would (the project's journey test). It is
// off unless the environment variable TARNVALE_PROBE names a local socket
// to listen on; then it answers, on that socket and for this user only,
// one JSON object per line for each request line:
//
//   {"op":"location"}                     {"location", "seen": [every location shown, in order]}
//   {"op":"find","name","within"?}         {"shown", "text"}
//   {"op":"texts","within"?}               {"texts": [...]}
//   {"op":"click","name"|"text","within"?} {"ok"}
//   {"op":"type","text"}                   {"ok"}  keys typed into the focused control
//   {"op":"key","key"}                     {"ok"}  "Return", "Ctrl+R", ...
//   {"op":"resize","width","height"}       {"ok"}
//   {"op":"grab","path"}                   {"ok"}  a PNG of the window
//   {"op":"close"}                         {"ok"}  closes the window, as its close button does
//
// A request it cannot read is answered {"error": "..."}.
class Probe : public QObject {
    Q_OBJECT
public:
    Probe(const QString &socketName, QQuickWindow *window, Router &router);

    // The probe the environment asks for, or null.
    static std::unique_ptr<Probe> fromEnvironment(Running &running);

    QByteArray answer(const QByteArray &request);

private:
    void serve(QLocalSocket *socket);

    WindowDriver m_driver;
    Router &m_router;
    QStringList m_seen;
    QLocalServer m_server;
};

} // namespace tarnvale::app
