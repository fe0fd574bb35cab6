#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <variant>

namespace tarnvale::store {

// A value of a type this application does not use (lists, maps, dates of
// other writers): kept as its raw bytes so that it survives compaction.
struct OpaqueValue {
    quint8 type = 0;
    QByteArray data;
    bool operator==(const OpaqueValue &) const = default;
};

// One value of the settings box. The file keeps whole numbers as doubles
// under their own type byte, so they come back as whole numbers.
using BoxValue = std::variant<std::monostate, std::int64_t, double, bool, QString, OpaqueValue>;

inline bool isText(const BoxValue &v)
{
    return std::holds_alternative<QString>(v);
}
inline bool isBool(const BoxValue &v)
{
    return std::holds_alternative<bool>(v);
}
inline bool isWhole(const BoxValue &v)
{
    return std::holds_alternative<std::int64_t>(v);
}

} // namespace tarnvale::store
