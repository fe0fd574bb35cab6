// The frame codec of the settings box file, byte for byte.
#include "store/BoxFile.h"
#include "store/BoxFrame.h"

#include <QtEndian>
#include <QtTest>

#include <bit>

using namespace tarnvale::store;

namespace {

// Writes the four bytes low byte first whatever the host's byte order, so u32(19) gives 13 00 00
// 00 in hex.
QByteArray u32(quint32 v)
{
    char b[4];
    qToLittleEndian(v, b);
    return QByteArray(b, 4);
}

QByteArray f64(double d)
{
    // The bit pattern is moved into an integer first, so that the byte order is applied to the raw
    // bits and the number itself is never converted.
    char b[8];
    qToLittleEndian(std::bit_cast<quint64>(d), b);
    return QByteArray(b, 8);
}

// A frame around `body` (key and value bytes) with a correct length and checksum.
QByteArray frameAround(const QByteArray &body)
{
    // The length counts the whole frame: the body plus four bytes for the length field itself and
    // four for the checksum. The checksum then runs over length field and body together, so damage
    // to either shows.
    QByteArray out = u32(quint32(body.size() + 8)) + body;
    return out + u32(frame::crc32(out.constData(), out.size()));
}

// A text key is the kind byte 1, one count byte and the UTF-8 text. The count is in bytes and has
// a single byte to fit in, so this helper holds for keys of up to 255 bytes.
QByteArray textKey(const QByteArray &utf8)
{
    return QByteArray(1, '\x01') + char(utf8.size()) + utf8;
}

// An empty optional produces a removal frame, which ends after the key. A stored null is
// different: it is std::monostate inside the optional and adds a type byte 0 after the key.
QByteArray encode(const QString &key, const std::optional<BoxValue> &value)
{
    QByteArray out;
    frame::append(out, frame::encodeKey(key), value);
    return out;
}

} // namespace

// The expected bytes are put together by the helpers above, not by the codec, so an encoder and
// decoder that are wrong in the same way still fail here. Only the checksum function is shared,
// and the first test pins it to a known value.
class TestBoxFrame : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // 0xCBF43926 is the published check value of CRC-32 for the nine digits "123456789".
    void crcIsTheZipChecksum() { QCOMPARE(frame::crc32("123456789", 9), 0xCBF43926u); }

    void removalFrameOfTheTokenIs19Bytes()
    {
        // The key takes 1 + 1 + 9 = 11 bytes, there is no value, and length and checksum add 8,
        // which makes 19.
        const QByteArray bytes = encode(QStringLiteral("jwt_token"), std::nullopt);
        QCOMPARE(bytes.size(), 19);
        QCOMPARE(bytes, frameAround(textKey("jwt_token")));
        QCOMPARE(bytes.left(4), u32(19));
    }

    void encodesEachValueType_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value"); // index into the cases below
        QTest::addColumn<QByteArray>("body");

        // A whole number is also stored as eight double bytes; type byte 1 instead of 2 is what
        // tells it from a real double.
        QTest::newRow("whole number as double") << "business_day_start_hour" << QVariant(0)
                                                << (textKey("business_day_start_hour") + '\x01' + f64(6.0));
        QTest::newRow("boolean true as 1")
            << "remember_me" << QVariant(1) << (textKey("remember_me") + '\x03' + '\x01');
        // The zero is appended as a char. As a string literal it would end at its first byte and
        // add nothing.
        QTest::newRow("boolean false")
            << "auto_refresh_enabled" << QVariant(2) << (textKey("auto_refresh_enabled") + '\x03' + '\x00');
        // The count is in bytes: four characters, of which the last takes two bytes, give 5.
        QTest::newRow("text in UTF-8")
            << "company_id" << QVariant(3)
            << (textKey("company_id") + '\x04' + u32(5) + QByteArray("caf\xc3\xa9"));
        QTest::newRow("null") << "x" << QVariant(4) << (textKey("x") + '\x00');
        QTest::newRow("double") << "d" << QVariant(5) << (textKey("d") + '\x02' + f64(2.5));
        // The mark is part of the text and must survive: three bytes for it and four for "note"
        // give 7.
        QTest::newRow("text starting with a byte order mark")
            << "note" << QVariant(6) << (textKey("note") + '\x04' + u32(7) + QByteArray("\xef\xbb\xbfnote"));
    }

    void encodesEachValueType()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, body);
        // The order is tied to the index in the data rows: the row with QVariant(3) means the
        // fourth entry here. A new value belongs at the end, or the rows must be renumbered.
        const BoxValue values[] = {std::int64_t(6),
                                   true,
                                   false,
                                   QStringLiteral("café"),
                                   std::monostate{},
                                   2.5,
                                   QStringLiteral("\uFEFFnote")};
        const BoxValue &v = values[value.toInt()];

        const QByteArray bytes = encode(key, v);
        QCOMPARE(bytes, frameAround(body));
        QCOMPARE(frame::checkedLength(bytes.constData(), bytes.size()), quint32(bytes.size()));
        const frame::Decoded decoded = frame::decode(bytes.constData(), quint32(bytes.size()));
        // The decoded key stays in its encoded form, with kind and count byte, so it is compared
        // with encodeKey() and not with the plain text.
        QCOMPARE(decoded.key, frame::encodeKey(key));
        QVERIFY(decoded.value.has_value());
        // Variants are equal only if they hold the same type, so a 6 that came back as the double
        // 6.0 would fail here.
        QVERIFY(*decoded.value == v);
    }

    void wholeNumberTypeReadsBackAsWholeNumber()
    {
        const QByteArray bytes = frameAround(textKey("h") + '\x01' + f64(23.0));
        const auto decoded = frame::decode(bytes.constData(), quint32(bytes.size()));
        // The type is checked first because std::get throws when the variant holds another
        // alternative.
        QVERIFY(std::holds_alternative<std::int64_t>(*decoded.value));
        QCOMPARE(std::get<std::int64_t>(*decoded.value), 23);
    }

    void anyNonZeroByteIsTrue()
    {
        // The encoder writes 1 for true, but the reader must accept other values too; 7 stands for
        // them here.
        const QByteArray bytes = frameAround(textKey("b") + '\x03' + '\x07');
        QVERIFY(*frame::decode(bytes.constData(), quint32(bytes.size())).value == BoxValue(true));
    }

    void numericKeysAndStoreTypesSurvive()
    {
        // A numeric key has kind byte 0 and four number bytes with no count byte, so the value's
        // type byte follows at offset 5 of the body.
        const QByteArray numeric = frameAround(QByteArray(1, '\x00') + u32(42) + '\x04' + u32(1) + "a");
        const auto n = frame::decode(numeric.constData(), quint32(numeric.size()));
        QCOMPARE(n.key, QByteArray(1, '\x00') + u32(42));

        // A list written by another build is kept as raw bytes and written back unchanged.
        const QByteArray listBody = QByteArray("\x05") + u32(2) + "\x01\x02";
        const QByteArray list = frameAround(textKey("l") + listBody);
        const auto l = frame::decode(list.constData(), quint32(list.size()));
        // Type byte 5 is not turned into elements. The value comes back as an OpaqueValue, and the
        // append below must rebuild the same frame from it, length and checksum included.
        QVERIFY(std::holds_alternative<OpaqueValue>(*l.value));
        QByteArray again;
        frame::append(again, l.key, l.value);
        QCOMPARE(again, list);
    }

    void readErrors_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown type byte 13")
            << (textKey("k") + '\x0d')
            << "Cannot read, unknown typeId: 13. Did you forget to register an adapter?";
        // The byte has to be read as unsigned: taken as a signed char, 0xc8 would be reported as
        // -56.
        QTest::newRow("unknown type byte 200")
            << (textKey("k") + '\xc8')
            << "Cannot read, unknown typeId: 200. Did you forget to register an adapter?";
        // The explicit size keeps the final zero byte, the null type, which a plain literal would
        // lose.
        QTest::newRow("key kind 2") << QByteArray("\x02\x01k\x00", 4)
                                    << "Unsupported key type. Frame might be corrupted.";
        QTest::newRow("text longer than the frame")
            << (textKey("k") + '\x04' + u32(100) + "abc")
            << "Not enough bytes available. Frame might be corrupted.";
        // The key claims 9 bytes and only 3 follow. Even with the 4 checksum bytes counted in,
        // that makes 7, so the read runs out either way.
        QTest::newRow("key count past the end")
            << QByteArray("\x01\x09jwt", 5) << "Not enough bytes available. Frame might be corrupted.";
        // 0xc3 opens a two-byte sequence, but 0x28 is not a continuation byte.
        QTest::newRow("malformed UTF-8 value") << (textKey("k") + '\x04' + u32(2) + "\xc3\x28")
                                               << "Malformed UTF-8 text. Frame might be corrupted.";
    }

    void readErrors()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        const QByteArray bytes = frameAround(body);
        // The frame must pass the length and checksum test first; that shows the error below comes
        // from the content, not from a damaged frame.
        QVERIFY(frame::checkedLength(bytes.constData(), bytes.size()) > 0);
        try {
            frame::decode(bytes.constData(), quint32(bytes.size()));
            QFAIL("decode accepted a bad frame");
        } catch (const BoxError &e) {
            QCOMPARE(e.message(), message);
        }
    }

    void badFramesAreRecognised_data()
    {
        // This frame is 23 bytes long: 13 for the key, 2 for the boolean and 8 for length and
        // checksum. The rows below each spoil it in one way, except the one that builds its own
        // bytes.
        const QByteArray good = encode(QStringLiteral("remember_me"), true);
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("fewer than 4 bytes") << good.left(3);
        QTest::newRow("cut short") << good.left(good.size() - 1);
        // A length below 8 cannot even cover length field and checksum. Twelve more bytes follow,
        // so the row cannot fail merely for want of data.
        QTest::newRow("length below 8") << (u32(7) + QByteArray(12, '\0'));
        QByteArray flipped = good;
        // Offset 6 is the first letter of the key, after four length bytes, kind and count. The
        // flip turns 'r' into 'b', still a well-formed key, so only the checksum can tell.
        flipped[6] = char(flipped[6] ^ 0x10);
        QTest::newRow("flipped byte") << flipped;
        QByteArray badCrc = good;
        badCrc[badCrc.size() - 1] = char(badCrc[badCrc.size() - 1] ^ 1);
        QTest::newRow("flipped checksum") << badCrc;
    }

    void badFramesAreRecognised()
    {
        QFETCH(QByteArray, bytes);
        // Zero means that no usable frame starts here. It cannot be mistaken for a real length,
        // since a frame has at least 8 bytes.
        QCOMPARE(frame::checkedLength(bytes.constData(), bytes.size()), 0u);
    }

    void keyLengthLimit()
    {
        // The 257 bytes are the kind byte, the count byte and 255 letters, the largest count one
        // byte can hold.
        QCOMPARE(frame::encodeKey(QString(255, QLatin1Char('k'))).size(), 257);
        QVERIFY_THROWS_EXCEPTION(BoxError, frame::encodeKey(QString(256, QLatin1Char('k'))));
        // Counted in bytes, not characters: 128 two-byte characters are 256 bytes.
        QVERIFY_THROWS_EXCEPTION(BoxError, frame::encodeKey(QString(128, QChar(0xe9))));
    }
};

QTEST_GUILESS_MAIN(TestBoxFrame)
#include "tst_boxframe.moc"
