/*
 * Answers line-based JSON requests over a local socket by reading and driving the window through a
 * WindowDriver. The constructor notes the router's location, follows its changes and then listens.
 * Each connection goes to serve(), which cuts the incoming bytes into lines and passes them to
 * answer(). Connections share one list of seen locations, so a client also learns of those shown
 * before it connected. The probe holds the router by reference, so the router must outlive it.
 */
#include "app/Probe.h"

#include "app/Launch.h"
#include "app/core/AppContext.h"
#include "app/core/Router.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QQuickItem>

#include <cstdio>

namespace tarnvale::app {

Probe::Probe(const QString &socketName, QQuickWindow *window, Router &router)
    : m_driver(window), m_router(router)
{
    // The signal reports later changes only, so the location at the start is put in by hand; this
    // also keeps constLast() below from meeting an empty list.
    m_seen.append(router.location());
    connect(&router, &Router::changed, this, [this] {
        // A change that leaves the location as it was adds nothing: /a, /a, /b is kept as /a, /b,
        // while /a, /b, /a keeps all three.
        if (m_seen.constLast() != m_router.location())
            m_seen.append(m_router.location());
    });
    // Takes effect only when set before listen().
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketName); // left behind by a run that crashed
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (QLocalSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
    // A failure is only reported: the probe still exists and goes on recording locations, but no
    // client can reach it.
    if (!m_server.listen(socketName))
        std::fprintf(stderr, "Tarnvale Owner: the probe could not listen: %s\n",
                     qUtf8Printable(m_server.errorString()));
}

std::unique_ptr<Probe> Probe::fromEnvironment(Running &running)
{
    const QString name = qEnvironmentVariable("TARNVALE_PROBE");
    // An unset variable reads as an empty name, so both mean no probe.
    if (name.isEmpty() || !running.window || !running.context)
        return nullptr;
    return std::make_unique<Probe>(name, running.window, running.context->router());
}

void Probe::serve(QLocalSocket *socket)
{
    // The socket frees itself once the client leaves, and its connections go with it.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
        // One readyRead may bring half a line or several. Complete lines are answered in order; an
        // unfinished one stays in the socket's buffer until the rest arrives.
        while (socket->canReadLine()) {
            const QByteArray reply = answer(socket->readLine().trimmed());
            socket->write(reply + '\n');
            socket->flush();
        }
    });
}

// Input that is not a JSON object parses to an empty one, so its op is empty and it ends in the
// last branch as an unknown request. Missing fields likewise read as empty strings.
QByteArray Probe::answer(const QByteArray &request)
{
    const QJsonObject ask = QJsonDocument::fromJson(request).object();
    const QString op = ask.value(QLatin1String("op")).toString();
    const QString name = ask.value(QLatin1String("name")).toString();
    const QString within = ask.value(QLatin1String("within")).toString();
    QJsonObject reply;
    // Checked first, as the branches below use the window without a further test.
    if (!m_driver.window()) {
        reply[QLatin1String("error")] = QStringLiteral("the window is gone");
    } else if (op == QLatin1String("location")) {
        reply[QLatin1String("location")] = m_router.location();
        reply[QLatin1String("seen")] = QJsonArray::fromStringList(m_seen);
    } else if (op == QLatin1String("find")) {
        // When nothing is found the item is null: shown is false and textOf() gives an empty text.
        QQuickItem *item = m_driver.find(name, within);
        reply[QLatin1String("shown")] = item != nullptr;
        reply[QLatin1String("text")] = WindowDriver::textOf(item);
    } else if (op == QLatin1String("focus")) {
        // What has the keyboard: the nearest object name and its accessible name.
        QQuickItem *item = m_driver.window()->activeFocusItem();
        QString named;
        // The focus often sits on an unnamed inner part, so the search climbs: an unnamed input
        // inside an item named "email" reports "email".
        for (QQuickItem *i = item; i && named.isEmpty(); i = i->parentItem())
            named = i->objectName();
        reply[QLatin1String("name")] = named;
        reply[QLatin1String("visualFocus")] = item && item->property("visualFocus").toBool();
    } else if (op == QLatin1String("texts")) {
        reply[QLatin1String("texts")] = QJsonArray::fromStringList(m_driver.texts(within));
    } else if (op == QLatin1String("click")) {
        // A "text" field wins over "name" when a request has both.
        QQuickItem *item = ask.contains(QLatin1String("text"))
            ? m_driver.findText(ask.value(QLatin1String("text")).toString(), within)
            : m_driver.find(name, within);
        // A null item gives false. For a moving item the call can wait up to 60 rounds of 50 ms,
        // about 3 s, while an event loop keeps running.
        reply[QLatin1String("ok")] = m_driver.click(item);
    } else if (op == QLatin1String("type")) {
        m_driver.type(ask.value(QLatin1String("text")).toString());
        // True means that the keys were sent, not that a control took them.
        reply[QLatin1String("ok")] = true;
    } else if (op == QLatin1String("key")) {
        reply[QLatin1String("ok")] = m_driver.key(ask.value(QLatin1String("key")).toString());
    } else if (op == QLatin1String("resize")) {
        QQuickWindow *window = m_driver.window();
        // A maximised or full-screen window has its size set by the desktop, so it goes back to
        // normal before it is resized.
        window->showNormal();
        window->resize(ask.value(QLatin1String("width")).toInt(), ask.value(QLatin1String("height")).toInt());
        reply[QLatin1String("ok")] = true;
    } else if (op == QLatin1String("grab")) {
        reply[QLatin1String("ok")] = m_driver.window()->grabWindow().save(ask.value(QLatin1String("path")).toString());
    } else if (op == QLatin1String("close")) {
        m_driver.window()->close();
        reply[QLatin1String("ok")] = true;
    } else {
        reply[QLatin1String("error")] = QStringLiteral("unknown request: %1").arg(QString::fromUtf8(request.left(200)));
    }
    // The compact form holds no line breaks, which keeps each reply on one line for the client.
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

} // namespace tarnvale::app
