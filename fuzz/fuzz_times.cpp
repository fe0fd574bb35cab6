// The readers of instants and numbers in text: ISO 8601 as the sales
// decoder reads it (instantFromIso) and as the other records read it
// (read::instantFromText), Unix seconds and milliseconds (read::instant),
// an identifier's clock reading, and decimal amounts and whole numbers.
// The bytes are read as text as they are, and as JSON as they are and
// quoted, so that both the text and the number roads of read::instant run.
#include "FuzzSupport.h"

#include "api/Json.h"
#include "api/JsonRead.h"
#include "features/sales/Sale.h"

#include <cmath>
#include <cstdint>
#include <string>

using namespace tarnvale;

namespace {

// A text ending in "Z" reads as the same instant with "+00:00" in its place.
void zoneZIsUtc(const std::string &text)
{
    if (text.empty() || (text.back() != 'Z' && text.back() != 'z'))
        return;
    const std::string offset = text.substr(0, text.size() - 1) + "+00:00";
    if (const std::optional<qint64> at = sales::instantFromIso(text))
        FUZZ_EXPECT(sales::instantFromIso(offset) == at);
    const std::optional<QDateTime> t = api::read::instantFromText(QString::fromStdString(text));
    if (t && t->isValid()) {
        const std::optional<QDateTime> u = api::read::instantFromText(QString::fromStdString(offset));
        FUZZ_EXPECT(u && u->toMSecsSinceEpoch() == t->toMSecsSinceEpoch());
    }
}

void instantOf(const api::JsonValue &value)
{
    try {
        const std::optional<QDateTime> t = api::read::instant(value);
        if (t && value.isInteger()) {
            // Seconds up to 9,999,999,999, milliseconds above.
            const qint64 n = value.toInteger();
            FUZZ_EXPECT(t->toMSecsSinceEpoch() == (n <= 9'999'999'999LL ? n * 1000 : n));
        }
        if (t && t->isValid())
            (void)t->toLocalTime().toString(Qt::ISODateWithMs);
    } catch (const api::ReadError &) {
        FUZZ_EXPECT(value.isInteger());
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
    const std::string text(reinterpret_cast<const char *>(data), size);
    const QString qtext = QString::fromStdString(text);

    (void)sales::instantFromIso(text);
    if (const std::optional<QDateTime> t = api::read::instantFromText(qtext); t && t->isValid())
        (void)t->toMSecsSinceEpoch();
    zoneZIsUtc(text);

    (void)sales::timestampFromId(qtext);
    if (const std::optional<double> amount = sales::amountFromText(text))
        FUZZ_EXPECT(std::isfinite(*amount));
    (void)sales::wholeNumberFromText(text);

    if (const std::optional<api::JsonValue> json = api::JsonValue::parse(QByteArray::fromStdString(text)))
        instantOf(*json);
    if (const std::optional<api::JsonValue> quoted
        = api::JsonValue::parse(QByteArray::fromStdString('"' + text + '"')))
        instantOf(*quoted);
    return 0;
}
