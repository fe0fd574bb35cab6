// The settings box's replay. The bytes are a data file: its frames are
// walked as the box walks them, each decoded frame is written again and
// must read back the same, and the bytes are opened as a box file, which
// must keep exactly the well-formed frames, replay them to the same values,
// leave a file that opens again unchanged, and compact to the same values.
// The same is done once more with every frame's checksum made right, so
// that the decoder sees frames whose contents the mutations chose.
#include "FuzzSupport.h"

#include "store/BoxFile.h"
#include "store/BoxFrame.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdint>
#include <memory>

using namespace tarnvale::store;

namespace {

QByteArray encoded(const QByteArray &key, const std::optional<BoxValue> &value)
{
    QByteArray out;
    frame::append(out, key, value);
    return out;
}

// What replaying `bytes` must give, found frame by frame.
struct Expected {
    qint64 end = 0; // where the well-formed frames end
    bool unreadable = false; // a well-formed frame whose contents the box cannot read
    QHash<QByteArray, QByteArray> live; // encoded key → its last value, as a frame
};

Expected walk(const QByteArray &bytes)
{
    Expected e;
    while (e.end < bytes.size()) {
        const quint32 length = frame::checkedLength(bytes.constData() + e.end, bytes.size() - e.end);
        if (length == 0)
            break;
        FUZZ_EXPECT(length >= frame::kMinLength && length <= bytes.size() - e.end);
        frame::Decoded decoded;
        try {
            decoded = frame::decode(bytes.constData() + e.end, length);
        } catch (const BoxError &) {
            e.unreadable = true;
            return e;
        }
        // A text reads back as it was written.
        if (const QString *text = decoded.value ? std::get_if<QString>(&*decoded.value) : nullptr) {
            const char *written = bytes.constData() + e.end + 4 + decoded.key.size() + 5;
            FUZZ_EXPECT(text->toUtf8() == QByteArrayView(written, qFromLittleEndian<quint32>(written - 4)));
        }
        // A decoded frame written again reads back as itself.
        const QByteArray again = encoded(decoded.key, decoded.value);
        FUZZ_EXPECT(frame::checkedLength(again.constData(), again.size()) == quint32(again.size()));
        const frame::Decoded back = frame::decode(again.constData(), quint32(again.size()));
        FUZZ_EXPECT(back.key == decoded.key);
        FUZZ_EXPECT(back.value.has_value() == decoded.value.has_value());
        FUZZ_EXPECT(encoded(back.key, back.value) == again);
        if (decoded.value)
            e.live.insert(decoded.key, again);
        else
            e.live.remove(decoded.key);
        e.end += length;
    }
    return e;
}

// `bytes` with the checksum of each frame its length fields mark out made right.
QByteArray withRightChecksums(QByteArray bytes)
{
    qint64 at = 0;
    while (at + 4 <= bytes.size()) {
        const auto length = qFromLittleEndian<quint32>(bytes.constData() + at);
        if (length < frame::kMinLength || length > bytes.size() - at)
            break;
        qToLittleEndian(frame::crc32(bytes.constData() + at, length - 4), bytes.data() + at + length - 4);
        at += length;
    }
    return bytes;
}

const QString kName = QStringLiteral("fuzzbox");

QString folder()
{
    static const auto dir
        = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/fuzz-box-XXXXXX"));
    FUZZ_EXPECT(dir->isValid());
    return dir->path();
}

// The box holds the values expected, compared as frames (a numeric key
// cannot be asked for by name).
void expectHolds(const BoxFile &box, const Expected &e)
{
    FUZZ_EXPECT(box.size() == e.live.size());
    for (auto it = e.live.cbegin(); it != e.live.cend(); ++it) {
        if (it.key().size() < 2 || it.key()[0] != 1)
            continue; // a numeric key: not reachable by name
        // The key's name as written, a byte order mark at its start included.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const std::optional<BoxValue> value = box.get(utf8(it.key().mid(2)));
        FUZZ_EXPECT(value.has_value());
        FUZZ_EXPECT(encoded(it.key(), value) == it.value());
    }
}

void openAsBox(const QByteArray &bytes)
{
    const Expected expected = walk(bytes);
    const QString dir = folder();
    const QString path = QDir(dir).filePath(kName + QLatin1String(BoxFile::kDataExtension));
    QFile::remove(path + QLatin1Char('c'));
    {
        QFile file(path);
        FUZZ_EXPECT(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_EXPECT(file.write(bytes) == bytes.size());
    }
    std::unique_ptr<BoxFile> box;
    try {
        box = BoxFile::open(dir, kName);
    } catch (const BoxLockedError &) {
        FUZZ_EXPECT(!"the box is locked by no one else");
    } catch (const BoxError &) {
        FUZZ_EXPECT(expected.unreadable);
        return;
    }
    FUZZ_EXPECT(!expected.unreadable);
    FUZZ_EXPECT(box->endOffset() == expected.end);
    FUZZ_EXPECT(QFileInfo(path).size() == expected.end); // a torn tail is cut
    expectHolds(*box, expected);
    box.reset();

    // What the first open left opens again as it is.
    box = BoxFile::open(dir, kName);
    FUZZ_EXPECT(box->endOffset() == expected.end);
    expectHolds(*box, expected);

    // Compaction copies the live frames from where the replay found them.
    box->compact();
    FUZZ_EXPECT(box->obsoleteFrames() == 0);
    expectHolds(*box, expected);
    box.reset();
    box = BoxFile::open(dir, kName);
    expectHolds(*box, expected);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    openAsBox(bytes);
    const QByteArray mended = withRightChecksums(bytes);
    if (mended != bytes)
        openAsBox(mended);
    return 0;
}
