#pragma once

#include <QProcess>
#include <QStringList>
#include <QUrl>

namespace tarnvale::test {

// The reference service (TARNVALE_SERVICE_BIN) started on a free loopback
// port for one test, stopped with it. By default with the demo data and six
// weeks of the tills' history.
class ServiceProcess {
public:
    explicit ServiceProcess(const QStringList &arguments
                            = {QStringLiteral("--demo"), QStringLiteral("--history-days"),
                               QStringLiteral("45")})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNVALE_SERVICE_FAST_HASH"), QStringLiteral("1"));
        m_process.setProcessEnvironment(env);
        m_process.start(qEnvironmentVariable("TARNVALE_SERVICE_BIN"), arguments);
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(20000))
            m_url = QUrl(QString::fromUtf8(m_process.readLine()).trimmed());
    }
    ~ServiceProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
    }

    QUrl baseUrl() const { return m_url; }
    qint64 pid() const { return m_process.processId(); }
    bool ok() const { return m_url.isValid() && !m_url.isEmpty(); }

private:
    QProcess m_process;
    QUrl m_url;
};

} // namespace tarnvale::test
