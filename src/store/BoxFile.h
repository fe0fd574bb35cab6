#pragma once

#include "store/BoxIo.h"
#include "store/BoxValue.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tarnvale::store {

// Raised when the box cannot be opened or written; what() is the user-facing reason.
class BoxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    QString message() const { return QString::fromUtf8(what()); }
};

// Another process holds the box's lock file.
class BoxLockedError : public BoxError {
public:
    using BoxError::BoxError;
};

// A persisted key-value box: an append-only log of checksummed frames,
// replayed into memory on open and compacted when it carries many
// obsolete frames. Reads are answered from memory; every write is appended
// to the data file before it returns, and undone in memory if that fails.
class BoxFile {
public:
    // One change of a batch: a value to set, or std::nullopt to remove the key.
    struct Change {
        QString key;
        std::optional<BoxValue> value;
    };

    // Opens (creating if needed) the box `name` inside `folder`. Throws
    // BoxLockedError when another process has it open, BoxError otherwise.
    // The box makes its file calls through `io`, which must outlive it.
    static std::unique_ptr<BoxFile> open(const QString &folder, const QString &name,
                                         BoxIo &io = BoxIo::system());

    ~BoxFile();
    BoxFile(const BoxFile &) = delete;
    BoxFile &operator=(const BoxFile &) = delete;

    std::optional<BoxValue> get(const QString &key) const;
    bool contains(const QString &key) const;
    qsizetype size() const { return m_entries.size(); }
    QStringList keys() const;

    // Writes the batch as one append. Throws BoxError when the file write
    // fails; memory is then as it was before the call.
    void write(const std::vector<Change> &batch);
    void put(const QString &key, const BoxValue &value) { write({{key, value}}); }
    void remove(const QString &key) { write({{key, std::nullopt}}); }

    // Introspection for tests and benchmarks.
    int obsoleteFrames() const { return m_obsolete; }
    qint64 endOffset() const { return m_end; }
    QString dataPath() const { return m_dataPath; }
    void compact();

    static constexpr const char *kDataExtension = ".box";
    static constexpr int kCompactionMinObsolete = 60;
    static constexpr double kCompactionRatio = 0.15;

private:
    struct Entry {
        BoxValue value;
        qint64 offset = 0;
        quint32 length = 0;
    };

    BoxFile() = default;
    void openDataFile();
    void replay();
    int append(const QByteArray &bytes);
    bool ensureOpen();
    bool shouldCompact() const;

    QString m_dataPath;
    QString m_compactPath;
    QString m_lockPath;
    BoxIo *m_io = nullptr;
    int m_data = -1;
#ifdef Q_OS_WIN
    void *m_lockHandle = nullptr;
#else
    int m_lockFd = -1;
#endif
    // Keyed by the encoded key (kind byte + data), so numeric keys written
    // by other tools replay too.
    QHash<QByteArray, Entry> m_entries;
    qint64 m_end = 0;
    // Bytes past m_end (what reached the file of a failed append, a torn
    // tail found on open) that could not be cut off yet. The next append
    // cuts them first: a frame written in front of them would be followed
    // by garbage, or by an old frame that a replay would take.
    bool m_cutPending = false;
    int m_obsolete = 0;
    bool m_compacting = false;
};

} // namespace tarnvale::store
