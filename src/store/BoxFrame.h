#pragma once

#include "store/BoxValue.h"

#include <QByteArray>

#include <optional>

namespace tarnvale::store {

// The frame codec of the box file. A frame is
//   u32 length | key | value (absent in a removal) | u32 CRC-32 of all before it
// with every integer little-endian. Keys are kind 0 (u32 number) or kind 1
// (u8 byte count + UTF-8); values are a type byte followed by their data.
namespace frame {

constexpr quint32 kMinLength = 8;

// The encoded form of a text key (kind byte, count, bytes). Throws
// BoxError when the key does not fit its one-byte count.
QByteArray encodeKey(const QString &key);

// Appends one complete frame to `out`; no value means a removal frame.
void append(QByteArray &out, const QByteArray &encodedKey, const std::optional<BoxValue> &value);

// The length of the well-formed frame at `data` (length in range, all bytes
// present, checksum right), or 0 when the frame is bad.
quint32 checkedLength(const char *data, qint64 available);

struct Decoded {
    QByteArray key; // encoded form, as encodeKey gives it for text keys
    std::optional<BoxValue> value;
};

// Decodes a frame that passed checkedLength. Throws BoxError for contents
// the box cannot read (unknown key kind or type byte, too few bytes,
// malformed UTF-8).
Decoded decode(const char *data, quint32 length);

quint32 crc32(const char *data, qint64 size);

} // namespace frame
} // namespace tarnvale::store
