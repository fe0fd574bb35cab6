#pragma once

#include <QString>
#include <QtGlobal>

namespace tarnvale::store {

// The file system calls of the settings box: every byte the box reads or
// writes and every file it opens, syncs, cuts or renames goes through one
// of these. The base class makes the real calls; a test derives from it to
// make chosen calls fail. Each call answers like its POSIX namesake: a
// failure is -1 (a write may also be short) with the reason in errno.
class BoxIo {
public:
    enum class Mode {
        ReadWrite, // read and write, created when missing
        Replace, // write only, created or emptied
        Folder, // a folder, opened only to sync it
    };

    virtual ~BoxIo() = default;

    virtual int open(const QString &path, Mode mode);
    virtual int close(int fd);
    // The file's size, or -1.
    virtual qint64 size(int fd);
    virtual qint64 read(int fd, char *data, qint64 size, qint64 offset);
    virtual qint64 write(int fd, const char *data, qint64 size, qint64 offset);
    virtual int sync(int fd);
    virtual int truncate(int fd, qint64 size);
    // Replaces `to` with `from`.
    virtual int rename(const QString &from, const QString &to);

    // The real calls; what BoxFile uses unless it is given another.
    static BoxIo &system();
};

} // namespace tarnvale::store
