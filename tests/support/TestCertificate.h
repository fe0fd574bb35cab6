#pragma once

#include "TempFolder.h"

#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>

namespace tarnvale::test {

// A self-signed certificate for 127.0.0.1, made with openssl for one test:
// its PEM files (for a server process) and the loaded certificate and key.
struct TestCertificate {
    TempFolder folder;
    QString certFile = folder.file(QStringLiteral("cert.pem"));
    QString keyFile = folder.file(QStringLiteral("key.pem"));
    QSslCertificate certificate;
    QSslKey key;

    TestCertificate()
    {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                       "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", keyFile, "-out",
                       certFile});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return;
        certificate = QSslCertificate(folder.read(QStringLiteral("cert.pem")));
        key = QSslKey(folder.read(QStringLiteral("key.pem")), QSsl::Rsa);
    }

    bool ok() const { return !certificate.isNull() && !key.isNull(); }
};

} // namespace tarnvale::test
