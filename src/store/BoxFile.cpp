#include "store/BoxFile.h"

#include "store/BoxFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace tarnvale::store {

namespace {

constexpr qint64 kCopyChunk = 64000;

void diagnostic(const char *line)
{
    std::fputs(line, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

std::string text(const QString &s)
{
    return s.toStdString();
}

std::string reason(int err)
{
    return std::strerror(err);
}

// Repeats `call` (a read or a write of `size` bytes at `offset`) until
// every byte is done, going on after a short count. 0, or the errno of the
// call that failed (EIO for a call that did nothing: a read past the end).
template <typename Byte, typename Call> int whole(Byte *data, qint64 size, qint64 offset, Call call)
{
    while (size > 0) {
        const qint64 n = call(data, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        data += n;
        size -= n;
        offset += n;
    }
    return 0;
}

int writeAll(BoxIo &io, int fd, const char *data, qint64 size, qint64 offset)
{
    return whole(data, size, offset,
                 [&](const char *d, qint64 n, qint64 at) { return io.write(fd, d, n, at); });
}

int readAll(BoxIo &io, int fd, char *data, qint64 size, qint64 offset)
{
    return whole(data, size, offset, [&](char *d, qint64 n, qint64 at) { return io.read(fd, d, n, at); });
}

void syncFolder(BoxIo &io, const QString &folder)
{
    const int fd = io.open(folder, BoxIo::Mode::Folder);
    if (fd >= 0) {
        io.sync(fd);
        io.close(fd);
    }
}

QString keyText(const QByteArray &encoded)
{
    if (encoded.size() >= 2 && encoded[0] == 1)
        return QString::fromUtf8(encoded.mid(2));
    return {};
}

} // namespace

std::unique_ptr<BoxFile> BoxFile::open(const QString &folder, const QString &name, BoxIo &io)
{
    std::unique_ptr<BoxFile> box(new BoxFile);
    box->m_io = &io;
    const QString base = QDir(folder).filePath(name.toLower());
    box->m_dataPath = base + kDataExtension;
    box->m_compactPath = box->m_dataPath + QLatin1Char('c');
    box->m_lockPath = base + QStringLiteral(".lock");

    // The lock comes first: a second process must not touch the files
    // (recover a compaction, cut a torn tail) while the first one writes.
#ifdef Q_OS_WIN
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t *>(box->m_lockPath.utf16()),
                           GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw BoxError("Cannot open the lock file " + text(box->m_lockPath));
    OVERLAPPED ov{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &ov)) {
        CloseHandle(h);
        throw BoxLockedError("The settings box is open in another process.");
    }
    box->m_lockHandle = h;
#else
    const int fd = ::open(QFile::encodeName(box->m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw BoxError("Cannot open the lock file " + text(box->m_lockPath) + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK)
            throw BoxLockedError("The settings box is open in another process.");
        throw BoxError("Cannot lock " + text(box->m_lockPath) + ": " + std::strerror(err));
    }
    box->m_lockFd = fd;
#endif

    const bool hasData = QFileInfo::exists(box->m_dataPath);
    const bool hasCompact = QFileInfo::exists(box->m_compactPath);
    if (hasData && hasCompact) {
        // A compaction stopped before its rename; the data file is whole.
        QFile::remove(box->m_compactPath);
    } else if (!hasData && hasCompact) {
        diagnostic("Restoring compacted file.");
        if (io.rename(box->m_compactPath, box->m_dataPath) != 0)
            throw BoxError("Cannot restore " + text(box->m_compactPath) + ": " + reason(errno));
    }
    box->openDataFile();
    box->replay();
    return box;
}

BoxFile::~BoxFile()
{
    if (m_data >= 0)
        m_io->close(m_data);
#ifdef Q_OS_WIN
    if (m_lockHandle)
        CloseHandle(static_cast<HANDLE>(m_lockHandle));
#else
    if (m_lockFd >= 0)
        ::close(m_lockFd); // releases the lock
#endif
}

void BoxFile::openDataFile()
{
    m_data = m_io->open(m_dataPath, BoxIo::Mode::ReadWrite);
    if (m_data < 0)
        throw BoxError("Cannot open " + text(m_dataPath) + ": " + reason(errno));
    m_end = m_io->size(m_data);
    if (m_end < 0)
        throw BoxError("Cannot read " + text(m_dataPath) + ": " + reason(errno));
}

void BoxFile::replay()
{
    QByteArray bytes(m_end, Qt::Uninitialized);
    if (const int err = readAll(*m_io, m_data, bytes.data(), m_end, 0))
        throw BoxError("Cannot read " + text(m_dataPath) + ": " + reason(err));

    const char *const data = bytes.constData();
    // Size the table once: count the frames by their length fields.
    qsizetype frames = 0;
    for (qint64 at = 0; at + 4 <= m_end; ++frames) {
        const auto length = qFromLittleEndian<quint32>(data + at);
        if (length < frame::kMinLength)
            break;
        at += length;
    }
    m_entries.clear();
    m_entries.reserve(frames);
    m_obsolete = 0;
    qint64 offset = 0;
    while (offset < m_end) {
        const quint32 length = frame::checkedLength(data + offset, m_end - offset);
        if (length == 0)
            break;
        frame::Decoded decoded = frame::decode(data + offset, length);
        if (decoded.value) {
            const qsizetype before = m_entries.size();
            Entry &entry = m_entries[decoded.key];
            if (m_entries.size() == before)
                ++m_obsolete;
            entry = Entry{std::move(*decoded.value), offset, length};
        } else if (m_entries.remove(decoded.key)) {
            ++m_obsolete;
        }
        offset += length;
    }
    if (offset < m_end) {
        diagnostic("Recovering corrupted box.");
        m_end = offset;
        m_cutPending = m_io->truncate(m_data, offset) != 0; // else the first write cuts it
    }
}

std::optional<BoxValue> BoxFile::get(const QString &key) const
{
    const QByteArray utf8 = key.toUtf8();
    if (utf8.size() > 255)
        return std::nullopt;
    auto it = m_entries.constFind(frame::encodeKey(key));
    if (it == m_entries.constEnd())
        return std::nullopt;
    return it->value;
}

bool BoxFile::contains(const QString &key) const
{
    return get(key).has_value();
}

QStringList BoxFile::keys() const
{
    QStringList out;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        out << keyText(it.key());
    return out;
}

void BoxFile::write(const std::vector<Change> &batch)
{
    struct Pending {
        QByteArray key;
        quint32 length;
        bool removal;
    };
    std::vector<Pending> frames;
    QHash<QByteArray, std::optional<Entry>> before; // first state of each touched key
    QByteArray buffer;
    const int obsoleteBefore = m_obsolete;

    const auto restore = [&] {
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            if (it.value())
                m_entries.insert(it.key(), *it.value());
            else
                m_entries.remove(it.key());
        }
        m_obsolete = obsoleteBefore;
    };

    // Every key must be writable before anything changes.
    std::vector<QByteArray> keys;
    keys.reserve(batch.size());
    for (const Change &change : batch)
        keys.push_back(frame::encodeKey(change.key));

    // Encode and apply to memory at once, so reads see the new values.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const Change &change = batch[i];
        const QByteArray &key = keys[i];
        auto it = m_entries.find(key);
        const bool present = it != m_entries.end();
        if (!change.value && !present)
            continue; // removing an absent key changes nothing
        if (!before.contains(key))
            before.insert(key, present ? std::optional<Entry>(*it) : std::nullopt);
        const qsizetype start = buffer.size();
        frame::append(buffer, key, change.value);
        const auto length = quint32(buffer.size() - start);
        if (present)
            ++m_obsolete;
        if (change.value)
            m_entries.insert(key, Entry{*change.value, 0, length});
        else
            m_entries.remove(key);
        frames.push_back({key, length, !change.value});
    }
    if (frames.empty())
        return;

    if (const int err = append(buffer)) {
        restore();
        throw BoxError("Cannot write the settings to " + text(m_dataPath) + ": " + reason(err));
    }

    qint64 offset = m_end;
    for (const Pending &p : frames) {
        if (!p.removal) {
            // Frames come in order, so a key's last frame of the batch wins.
            auto it = m_entries.find(p.key);
            if (it != m_entries.end())
                it->offset = offset;
        }
        offset += p.length;
    }
    m_end = offset;

    if (shouldCompact()) {
        try {
            compact();
        } catch (const BoxError &) {
            // The write itself is on disk; the log stays valid and the next
            // write tries again.
        }
    }
}

// Appends `bytes` at m_end: 0, or the errno of the call that failed. A
// failed append cuts off whatever part of it reached the file, or leaves
// that to the next append when the cut fails too.
int BoxFile::append(const QByteArray &bytes)
{
    if (!ensureOpen())
        return errno;
    if (m_cutPending) {
        if (m_io->truncate(m_data, m_end) != 0)
            return errno;
        m_cutPending = false;
    }
    const int err = writeAll(*m_io, m_data, bytes.constData(), bytes.size(), m_end);
    if (err != 0)
        m_cutPending = m_io->truncate(m_data, m_end) != 0;
    return err;
}

// Opens the data file again where a compaction had to leave it closed;
// false (with errno) when it cannot.
bool BoxFile::ensureOpen()
{
    if (m_data < 0)
        m_data = m_io->open(m_dataPath, BoxIo::Mode::ReadWrite);
    return m_data >= 0;
}

bool BoxFile::shouldCompact() const
{
    if (m_obsolete <= kCompactionMinObsolete)
        return false;
    return m_entries.isEmpty() || double(m_obsolete) / double(m_entries.size()) > kCompactionRatio;
}

void BoxFile::compact()
{
    if (m_compacting)
        return;
    m_compacting = true;
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{m_compacting};

    if (!ensureOpen())
        throw BoxError("Could not compact box: " + reason(errno));

    std::vector<QHash<QByteArray, Entry>::iterator> live;
    live.reserve(m_entries.size());
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        live.push_back(it);
    std::sort(live.begin(), live.end(), [](const auto &a, const auto &b) { return a->offset < b->offset; });

    const int out = m_io->open(m_compactPath, BoxIo::Mode::Replace);
    const auto fail = [&](const std::string &why) {
        if (out >= 0)
            m_io->close(out);
        QFile::remove(m_compactPath);
        throw BoxError("Could not compact box: " + why);
    };
    if (out < 0)
        fail(reason(errno));

    // Live frames are read in file order through one 64000-byte window
    // and written out in chunks of up to 64000 bytes.
    QByteArray window(kCopyChunk, Qt::Uninitialized);
    qint64 windowStart = 0;
    qint64 windowEnd = 0; // nothing read yet
    QByteArray chunk;
    chunk.reserve(kCopyChunk);
    qint64 written = 0;
    const auto flushChunk = [&] {
        if (const int err = writeAll(*m_io, out, chunk.constData(), chunk.size(), written))
            fail(reason(err));
        written += chunk.size();
        chunk.clear();
    };
    for (const auto &it : live) {
        qint64 at = it->offset;
        qint64 left = it->length;
        while (left > 0) {
            if (at < windowStart || at >= windowEnd) {
                const qint64 n = m_io->read(m_data, window.data(), kCopyChunk, at);
                if (n <= 0)
                    fail("Unexpected EOF.");
                windowStart = at;
                windowEnd = at + n;
            }
            const qint64 n = std::min(left, windowEnd - at);
            if (chunk.size() + n > kCopyChunk)
                flushChunk();
            chunk.append(window.constData() + (at - windowStart), n);
            at += n;
            left -= n;
        }
    }
    flushChunk();
    // The new log must be on the disk before it replaces the old one.
    if (m_io->sync(out) != 0)
        fail(reason(errno));
    m_io->close(out);

    // The data file is closed for the rename (a file cannot be replaced
    // while open everywhere) and opened again after it; when that open
    // fails, the next write opens it.
    m_io->close(m_data);
    m_data = -1;
    if (m_io->rename(m_compactPath, m_dataPath) != 0) {
        const int err = errno;
        QFile::remove(m_compactPath);
        ensureOpen();
        throw BoxError("Could not compact box: " + reason(err));
    }
    syncFolder(*m_io, QFileInfo(m_dataPath).absolutePath());

    qint64 offset = 0;
    for (const auto &it : live) {
        it->offset = offset;
        offset += it->length;
    }
    m_end = offset;
    m_cutPending = false;
    m_obsolete = 0;
    ensureOpen();
}

} // namespace tarnvale::store
