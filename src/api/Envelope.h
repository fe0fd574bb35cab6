#pragma once

#include "api/Json.h"

#include <initializer_list>
#include <string_view>
#include <vector>

namespace tarnvale::api {

// The list inside a list answer: the body itself when it is an array;
// under an object, the first key (in the order given) holding an array,
// even an empty one, or holding an object that yields a non-empty list
// by the same search; an empty list otherwise (and for a missing body).
// Throws UnreadableAnswerException for a body that is neither an array nor
// an object, and ReadError for a list of more than 200,000.
std::vector<JsonValue> listFromEnvelope(const JsonValue &body, std::initializer_list<std::string_view> keys);

} // namespace tarnvale::api
