#include "api/Envelope.h"

namespace tarnvale::api {

std::vector<JsonValue> listFromEnvelope(const JsonValue &body, std::initializer_list<std::string_view> keys)
{
    if (body.isArray())
        return body.items();
    if (!body.isObject())
        return {};
    for (std::string_view key : keys) {
        const JsonValue v = body[key];
        if (v.isArray())
            return v.items();
        if (v.isObject()) {
            std::vector<JsonValue> nested = listFromEnvelope(v, keys);
            if (!nested.empty())
                return nested;
        }
    }
    return {};
}

} // namespace tarnvale::api
