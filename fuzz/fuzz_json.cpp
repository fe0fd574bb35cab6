// The JSON underneath every reader: the mending of odd values, the parse,
// every accessor of a parsed value, the alias readers of JsonRead.h over
// each value of the document, and the search for the list of a list answer.
#include "FuzzSupport.h"

#include "api/ApiException.h"
#include "api/Envelope.h"
#include "api/Json.h"
#include "api/JsonMend.h"
#include "api/JsonRead.h"

#include <simdjson.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace tarnvale::api;

namespace {

// Keys the readers look up, so that lookups both find and miss.
constexpr std::string_view kKeys[] = {"id", "_id", "name", "data", "items", "v", ""};

// At most this many values of one document are visited: a document of a
// few kilobytes holds fewer, so this only bounds the work of the odd one.
constexpr int kMostVisited = 20000;

void expectBoundedText(std::string_view whole, std::string_view kept)
{
    FUZZ_EXPECT(kept.size() <= kTextBytes);
    FUZZ_EXPECT(whole.substr(0, kept.size()) == kept);
    FUZZ_EXPECT(kept.size() == whole.size() || whole.size() > kTextBytes);
    // Cut at the start of a sequence: valid UTF-8 stays valid.
    FUZZ_EXPECT(simdjson::validate_utf8(kept.data(), kept.size())
                || !simdjson::validate_utf8(whole.data(), whole.size()));
}

void readers(const JsonValue &v)
{
    (void)read::textForm(v);
    (void)read::amount(v, -1);
    (void)read::wholeNumber(v);
    (void)read::flag(v);
    try {
        (void)read::refId(v);
    } catch (const ReadError &) {
    }
    try {
        if (const std::optional<QDateTime> t = read::instant(v); t && t->isValid())
            (void)t->toMSecsSinceEpoch();
    } catch (const ReadError &) {
    }
    try {
        (void)read::requiredText(v, {"id", "_id"}, "an id");
    } catch (const ReadError &) {
    }
    try {
        const std::vector<JsonValue> items = read::boundedItems(v, 3, "values");
        FUZZ_EXPECT(items.size() <= 3);
    } catch (const ReadError &) {
        FUZZ_EXPECT(v.size() > 3);
    }
    (void)read::first(v, {"v", "id", "data"});
}

void visit(const JsonValue &v, int &visited)
{
    if (++visited > kMostVisited)
        return;
    (void)v.typeName();
    (void)v.toBool();
    (void)v.toDouble();
    (void)v.toInteger();
    if (v.isReal()) {
        // The shortest digits read back as the same number.
        const double d = v.toDouble();
        const std::string text = read::realText(d).toStdString();
        FUZZ_EXPECT(std::strtod(text.c_str(), nullptr) == d);
    }
    const std::string_view whole = v.stringView();
    expectBoundedText(whole, boundedText(whole));
    // The text itself, at most kTextBytes of it.
    const std::string_view kept = boundedText(whole);
    FUZZ_EXPECT(v.toString().toUtf8() == QByteArrayView(kept.data(), qsizetype(kept.size())));
    const QByteArray json = v.toJson();
    FUZZ_EXPECT(json.size() <= qsizetype(kTextBytes));
    readers(v);
    for (std::string_view key : kKeys)
        (void)v[key].type();

    const size_t size = v.size();
    FUZZ_EXPECT(v.items(2).size() == std::min<size_t>(size, 2));
    const std::vector<JsonValue> items = v.items();
    FUZZ_EXPECT(items.size() == size);
    if (v.isObject())
        FUZZ_EXPECT(v.members().size() == size);
    for (const JsonValue &item : items)
        visit(item, visited);
}

void envelope(const JsonValue &body, std::initializer_list<std::string_view> keys)
{
    try {
        const std::vector<JsonValue> list = listFromEnvelope(body, keys);
        FUZZ_EXPECT(list.size() <= 200000);
        for (const JsonValue &element : list)
            FUZZ_EXPECT(!element.isMissing());
    } catch (const UnreadableAnswerException &) {
        FUZZ_EXPECT(!body.isArray() && !body.isObject());
    } catch (const ReadError &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    tarnvale::fuzz::useFixedZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    (void)mendJson(text);

    const std::optional<JsonValue> root
        = JsonValue::parse(QByteArrayView(text.data(), qsizetype(text.size())));
    if (!root) {
        envelope(JsonValue(), {"data"}); // a missing body
        return 0;
    }
    int visited = 0;
    visit(*root, visited);
    envelope(*root, {"sales", "data", "items"});
    envelope(*root, {"shifts", "sessions", "data", "items"});
    envelope(*root, {"expenses", "data", "items"});
    return 0;
}
