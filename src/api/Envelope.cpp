#include "api/Envelope.h"

#include "api/ApiException.h"
#include "api/JsonRead.h"

namespace tarnvale::api {

namespace {

// More than any list screen is meant to hold: a broken answer.
constexpr size_t kMostListed = 200000;

std::vector<JsonValue> listIn(const JsonValue &body, std::initializer_list<std::string_view> keys)
{
    if (body.isArray())
        return read::boundedItems(body, kMostListed, "records");
    if (!body.isObject())
        return {};
    for (std::string_view key : keys) {
        const JsonValue v = body[key];
        if (v.isArray())
            return v.items();
        if (v.isObject()) {
            std::vector<JsonValue> nested = listIn(v, keys);
            if (!nested.empty())
                return nested;
        }
    }
    return {};
}

} // namespace

std::vector<JsonValue> listFromEnvelope(const JsonValue &body, std::initializer_list<std::string_view> keys)
{
    if (!body.isMissing() && !body.isArray() && !body.isObject())
        throw UnreadableAnswerException(); // a number or a text is no empty list
    return listIn(body, keys);
}

} // namespace tarnvale::api
