/*
 * Gives a test a directory that lasts as long as the object, with whole-file reads and writes by
 * name inside it.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace tarnvale::test {

// A temporary folder for one test, removed afterwards.
class TempFolder {
public:
    TempFolder() { Q_ASSERT(m_dir.isValid()); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

    // A file that cannot be opened gives the same empty result as a file without content.
    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(file(name));
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(bytes);
    }

private:
    QTemporaryDir m_dir;
};

} // namespace tarnvale::test
