#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnvale::api {

// A copy of the JSON text `json` in which each value the parser would
// refuse on its own is made readable, so that one odd value costs its own
// field rather than the whole answer:
// - a number the parser cannot hold (1e400, an integer beyond 64 bits) is
//   written as a string, which the number readers do not take;
// - a byte sequence inside a string that is not UTF-8, and a \u escape of
//   half a surrogate pair, become U+FFFD.
// Nothing when no such value was found (the text is broken otherwise, or
// not at all). Linear in the length of `json`.
std::optional<std::string> mendJson(std::string_view json);

} // namespace tarnvale::api
