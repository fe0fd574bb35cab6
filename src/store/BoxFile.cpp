#include "store/BoxFile.h"

#include "store/BoxFrame.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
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

// Forces what was written to `file` onto the disk.
bool syncFile(QFile &file)
{
    if (!file.flush())
        return false;
#ifdef Q_OS_WIN
    return _commit(file.handle()) == 0;
#else
    return ::fsync(file.handle()) == 0;
#endif
}

void syncFolder(const QString &folder)
{
#ifndef Q_OS_WIN
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

QString keyText(const QByteArray &encoded)
{
    if (encoded.size() >= 2 && encoded[0] == 1)
        return QString::fromUtf8(encoded.mid(2));
    return {};
}

} // namespace

std::unique_ptr<BoxFile> BoxFile::open(const QString &folder, const QString &name)
{
    std::unique_ptr<BoxFile> box(new BoxFile);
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
        std::error_code ec;
        std::filesystem::rename(box->m_compactPath.toStdU16String(), box->m_dataPath.toStdU16String(), ec);
        if (ec)
            throw BoxError("Cannot restore " + text(box->m_compactPath) + ": " + ec.message());
    }
    box->openDataFile();
    box->replay();
    return box;
}

BoxFile::~BoxFile()
{
    m_data.close();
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
    m_data.setFileName(m_dataPath);
    if (!m_data.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        throw BoxError("Cannot open " + text(m_dataPath) + ": " + text(m_data.errorString()));
    m_end = m_data.size();
}

void BoxFile::replay()
{
    if (!m_data.seek(0))
        throw BoxError("Cannot read " + text(m_dataPath) + ": " + text(m_data.errorString()));
    const QByteArray bytes = m_data.readAll();
    if (bytes.size() != m_end)
        throw BoxError("Cannot read " + text(m_dataPath) + ": " + text(m_data.errorString()));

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
        if (!m_data.resize(offset))
            throw BoxError("Cannot repair " + text(m_dataPath) + ": " + text(m_data.errorString()));
        m_end = offset;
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

    if (!m_data.seek(m_end) || m_data.write(buffer) != buffer.size()) {
        const QString reason = m_data.errorString();
        m_data.resize(m_end); // drop whatever part of the batch reached the file
        m_data.seek(m_end);
        restore();
        throw BoxError("Cannot write the settings to " + text(m_dataPath) + ": " + text(reason));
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

    std::vector<QHash<QByteArray, Entry>::iterator> live;
    live.reserve(m_entries.size());
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        live.push_back(it);
    std::sort(live.begin(), live.end(), [](const auto &a, const auto &b) { return a->offset < b->offset; });

    QFile out(m_compactPath);
    const auto fail = [&](const std::string &why) {
        out.close();
        QFile::remove(m_compactPath);
        throw BoxError("Could not compact box: " + why);
    };
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(text(out.errorString()));

    // Live frames are read in file order through one 64000-byte window
    // and written out in chunks of up to 64000 bytes.
    QByteArray window(kCopyChunk, Qt::Uninitialized);
    qint64 windowStart = 0;
    qint64 windowEnd = 0; // nothing read yet
    QByteArray chunk;
    chunk.reserve(kCopyChunk);
    const auto flushChunk = [&] {
        if (out.write(chunk) != chunk.size())
            fail(text(out.errorString()));
        chunk.clear();
    };
    for (const auto &it : live) {
        qint64 at = it->offset;
        qint64 left = it->length;
        while (left > 0) {
            if (at < windowStart || at >= windowEnd) {
                if (!m_data.seek(at))
                    fail("Unexpected EOF.");
                const qint64 n = m_data.read(window.data(), kCopyChunk);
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
    if (!syncFile(out))
        fail(text(out.errorString()));
    out.close();

    m_data.close();
    std::error_code ec;
    std::filesystem::rename(m_compactPath.toStdU16String(), m_dataPath.toStdU16String(), ec);
    if (ec) {
        QFile::remove(m_compactPath);
        openDataFile();
        throw BoxError("Could not compact box: " + ec.message());
    }
    syncFolder(QFileInfo(m_dataPath).absolutePath());
    openDataFile();

    qint64 offset = 0;
    for (const auto &it : live) {
        it->offset = offset;
        offset += it->length;
    }
    m_obsolete = 0;
}

} // namespace tarnvale::store
