/*
 * Carries out BoxIo's calls on raw file descriptors, with one set of definitions for POSIX and one
 * for Windows, chosen at compile time. The caller opens a descriptor, passes it with an explicit
 * offset to the data calls and closes it itself; no descriptor is kept here. The Windows half does
 * extra work to bring seeking, transfer sizes and error codes into line with the POSIX half.
 */
#include "store/BoxIo.h"

#include <QFile>

#include <cerrno>

#ifdef Q_OS_WIN
#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <sys/stat.h>
#else
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarnvale::store {

BoxIo &BoxIo::system()
{
    static BoxIo io;
    return io;
}

#ifndef Q_OS_WIN

int BoxIo::open(const QString &path, Mode mode)
{
    const QByteArray name = QFile::encodeName(path);
    switch (mode) {
    case Mode::ReadWrite:
        return ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    case Mode::Replace:
        return ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    case Mode::Folder:
        return ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    errno = EINVAL;
    return -1;
}

int BoxIo::close(int fd)
{
    return ::close(fd);
}

qint64 BoxIo::size(int fd)
{
    struct stat st{};
    return ::fstat(fd, &st) == 0 ? qint64(st.st_size) : -1;
}

qint64 BoxIo::read(int fd, char *data, qint64 size, qint64 offset)
{
    return ::pread(fd, data, size_t(size), off_t(offset));
}

qint64 BoxIo::write(int fd, const char *data, qint64 size, qint64 offset)
{
    return ::pwrite(fd, data, size_t(size), off_t(offset));
}

int BoxIo::sync(int fd)
{
    return ::fsync(fd);
}

int BoxIo::truncate(int fd, qint64 size)
{
    return ::ftruncate(fd, off_t(size));
}

int BoxIo::rename(const QString &from, const QString &to)
{
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData());
}

#else

namespace {

const wchar_t *wide(const QString &path)
{
    return reinterpret_cast<const wchar_t *>(path.utf16());
}

// _read and _write return an int, so a larger request is cut to INT_MAX: 3 GiB becomes 2147483647
// bytes, and the caller sees a short transfer.
unsigned int chunk(qint64 size)
{
    return unsigned(std::min<qint64>(size, INT_MAX));
}

} // namespace

int BoxIo::open(const QString &path, Mode mode)
{
    // Binary mode keeps the C runtime from translating line ends, which would change bytes and
    // offsets.
    const int common = _O_BINARY | _O_NOINHERIT;
    switch (mode) {
    case Mode::ReadWrite:
        return _wopen(wide(path), common | _O_RDWR | _O_CREAT, _S_IREAD | _S_IWRITE);
    case Mode::Replace:
        return _wopen(wide(path), common | _O_WRONLY | _O_CREAT | _O_TRUNC, _S_IREAD | _S_IWRITE);
    case Mode::Folder:
        break; // a folder cannot be synced here
    }
    errno = ENOSYS;
    return -1;
}

int BoxIo::close(int fd)
{
    return _close(fd);
}

qint64 BoxIo::size(int fd)
{
    return _filelengthi64(fd);
}

qint64 BoxIo::read(int fd, char *data, qint64 size, qint64 offset)
{
    // Seeking and reading are two steps on the descriptor's one position, unlike pread, so calls
    // on the same descriptor must not overlap.
    if (_lseeki64(fd, offset, SEEK_SET) < 0)
        return -1;
    return _read(fd, data, chunk(size));
}

qint64 BoxIo::write(int fd, const char *data, qint64 size, qint64 offset)
{
    if (_lseeki64(fd, offset, SEEK_SET) < 0)
        return -1;
    return _write(fd, data, chunk(size));
}

int BoxIo::sync(int fd)
{
    return _commit(fd);
}

int BoxIo::truncate(int fd, qint64 size)
{
    // _chsize_s returns its error code rather than -1, hence the translation below.
    const errno_t err = _chsize_s(fd, size);
    if (err == 0)
        return 0;
    errno = err;
    return -1;
}

int BoxIo::rename(const QString &from, const QString &to)
{
    std::error_code ec;
    std::filesystem::rename(from.toStdU16String(), to.toStdU16String(), ec);
    if (!ec)
        return 0;
    // The Windows code is mapped to its portable condition; only a generic one is an errno value,
    // so the rest become EIO.
    const std::error_condition reason = ec.default_error_condition();
    errno = reason.category() == std::generic_category() ? reason.value() : EIO;
    return -1;
}

#endif

} // namespace tarnvale::store
