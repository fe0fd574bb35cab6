/*
 * Repairs JSON text in one left-to-right pass that copies it to a new string and replaces the
 * values a parser would reject. Strings, numbers and everything else are handled by separate
 * branches, so digits inside a string are not taken for a number. One flag records whether
 * anything was replaced, and without a replacement the copy is dropped. Structural errors are
 * copied as they stand.
 */
#include "api/JsonMend.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tarnvale::api {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD"; // U+FFFD

// The length of the well-formed UTF-8 sequence at `at`, or 0.
size_t utf8Length(std::string_view s, size_t at)
{
    // Past the end this reads 0, which is no continuation byte, so a sequence cut off by the end
    // of the text counts as malformed.
    const auto byte = [&](size_t i) { return i < s.size() ? uint8_t(s[i]) : uint8_t(0); };
    const auto tail = [&](size_t i, uint8_t lo = 0x80, uint8_t hi = 0xBF) {
        return byte(i) >= lo && byte(i) <= hi;
    };
    const uint8_t b = byte(at);
    if (b < 0x80)
        return 1;
    // C0 and C1 are left out because they could only start overlong forms of ASCII. They fall
    // through to the final 0.
    if (b >= 0xC2 && b <= 0xDF)
        return tail(at + 1) ? 2 : 0;
    if (b >= 0xE0 && b <= 0xEF) {
        // After E0, a second byte below A0 would encode a character that fits in two bytes.
        const uint8_t lo = b == 0xE0 ? 0xA0 : 0x80;
        const uint8_t hi = b == 0xED ? 0x9F : 0xBF; // no encoded surrogates
        return tail(at + 1, lo, hi) && tail(at + 2) ? 3 : 0;
    }
    if (b >= 0xF0 && b <= 0xF4) {
        // F0 needs at least 90 to rule out overlong forms, and F4 at most 8F to stay within
        // U+10FFFF.
        const uint8_t lo = b == 0xF0 ? 0x90 : 0x80;
        const uint8_t hi = b == 0xF4 ? 0x8F : 0xBF;
        return tail(at + 1, lo, hi) && tail(at + 2) && tail(at + 3) ? 4 : 0;
    }
    return 0;
}

// The code unit of a \uXXXX escape at `at` (pointing at the backslash), or -1.
int escapedUnit(std::string_view s, size_t at)
{
    if (at + 6 > s.size() || s[at] != '\\' || s[at + 1] != 'u')
        return -1;
    int unit = 0;
    const auto [end, ec] = std::from_chars(s.data() + at + 2, s.data() + at + 6, unit, 16);
    return ec == std::errc() && end == s.data() + at + 6 ? unit : -1;
}

bool isNumberByte(char c)
{
    return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

bool holdable(std::string_view token)
{
    // Without a fraction or exponent the token must fit 64 bits, signed or unsigned:
    // 18446744073709551615 passes on the second try, 18446744073709551616 on neither.
    if (token.find_first_of(".eE") == std::string_view::npos) {
        int64_t n = 0;
        uint64_t u = 0;
        const char *end = token.data() + token.size();
        return std::from_chars(token.data(), end, n).ec == std::errc()
            || std::from_chars(token.data(), end, u).ec == std::errc();
    }
    // strtod needs a terminating null, which a view into the middle of the text lacks. 1e400 gives
    // infinity and is refused.
    const std::string copy(token);
    return std::isfinite(std::strtod(copy.c_str(), nullptr));
}

} // namespace

std::optional<std::string> mendJson(std::string_view json)
{
    std::string out;
    out.reserve(json.size() + 64);
    bool changed = false;
    size_t i = 0;
    while (i < json.size()) {
        const char c = json[i];
        if (c == '"') {
            out += c;
            ++i;
            while (i < json.size() && json[i] != '"') {
                if (json[i] == '\\') {
                    const int unit = escapedUnit(json, i);
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        const int next = escapedUnit(json, i + 6);
                        if (next >= 0xDC00 && next <= 0xDFFF) {
                            out.append(json.substr(i, 12));
                            i += 12;
                        } else {
                            out += "\\uFFFD";
                            changed = true;
                            i += 6;
                        }
                    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        out += "\\uFFFD";
                        changed = true;
                        i += 6;
                    } else {
                        // The backslash and the byte after it are copied together, so an escaped
                        // quote does not end the string.
                        out.append(json.substr(i, std::min<size_t>(2, json.size() - i)));
                        i += 2;
                    }
                    continue;
                }
                const size_t length = utf8Length(json, i);
                if (length == 0) {
                    out += kReplacement;
                    changed = true;
                    // Moves on by one byte, so a valid character right after the bad one survives:
                    // C3 41 becomes U+FFFD and A.
                    ++i;
                } else {
                    out.append(json.substr(i, length));
                    i += length;
                }
            }
            // A string that is never closed gets no quote added, so the text stays malformed.
            if (i < json.size()) {
                out += '"';
                ++i;
            }
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const size_t start = i++;
            while (i < json.size() && isNumberByte(json[i]))
                ++i;
            const std::string_view token = json.substr(start, i - start);
            if (holdable(token)) {
                out.append(token);
            } else {
                out += '"';
                out.append(token);
                out += '"';
                changed = true;
            }
        } else {
            out += c;
            ++i;
        }
    }
    if (!changed)
        return std::nullopt;
    return out;
}

} // namespace tarnvale::api
