#pragma once

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QStringList>
#include <QTest>

namespace tarnvale::test {

// The test's end of the application's probe (TARNVALE_PROBE): reads and
// drives the window of an application running in another process.
class ProbeClient {
public:
    // Connects to the probe at `name`, trying until the application listens.
    bool connectTo(const QString &name, int timeoutMs = 60000)
    {
        m_socket.abort(); // an earlier start's connection
        const QDeadlineTimer deadline(timeoutMs);
        while (!deadline.hasExpired()) {
            m_socket.connectToServer(name);
            if (m_socket.waitForConnected(500))
                return true;
            m_socket.abort();
            QTest::qWait(200);
        }
        return false;
    }

    // One request and its answer; an empty object when none came.
    QJsonObject ask(const QJsonObject &request)
    {
        if (m_socket.state() != QLocalSocket::ConnectedState)
            return {};
        m_socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        const QDeadlineTimer deadline(20000);
        while (!m_socket.canReadLine() && !deadline.hasExpired()
               && m_socket.state() == QLocalSocket::ConnectedState)
            m_socket.waitForReadyRead(100);
        if (!m_socket.canReadLine())
            return {};
        return QJsonDocument::fromJson(m_socket.readLine()).object();
    }

    QString location() { return ask({{"op", "location"}}).value("location").toString(); }
    QStringList seen() { return strings(ask({{"op", "location"}}).value("seen")); }
    bool shown(const QString &name, const QString &within = {})
    {
        return ask({{"op", "find"}, {"name", name}, {"within", within}}).value("shown").toBool();
    }
    // What the item shown as `name` says (empty when it is not shown).
    QString text(const QString &name, const QString &within = {})
    {
        return ask({{"op", "find"}, {"name", name}, {"within", within}}).value("text").toString();
    }
    QStringList texts(const QString &within = {})
    {
        return strings(ask({{"op", "texts"}, {"within", within}}).value("texts"));
    }
    bool click(const QString &name, const QString &within = {})
    {
        return ask({{"op", "click"}, {"name", name}, {"within", within}}).value("ok").toBool();
    }
    bool clickText(const QString &text, const QString &within = {})
    {
        return ask({{"op", "click"}, {"text", text}, {"within", within}}).value("ok").toBool();
    }
    bool type(const QString &text) { return ask({{"op", "type"}, {"text", text}}).value("ok").toBool(); }
    bool key(const QString &key) { return ask({{"op", "key"}, {"key", key}}).value("ok").toBool(); }
    bool resize(int width, int height)
    {
        return ask({{"op", "resize"}, {"width", width}, {"height", height}}).value("ok").toBool();
    }
    bool grab(const QString &path) { return ask({{"op", "grab"}, {"path", path}}).value("ok").toBool(); }
    bool close() { return ask({{"op", "close"}}).value("ok").toBool(); }

private:
    static QStringList strings(const QJsonValue &list)
    {
        QStringList all;
        for (const QJsonValue &v : list.toArray())
            all.append(v.toString());
        return all;
    }

    QLocalSocket m_socket;
};

} // namespace tarnvale::test
