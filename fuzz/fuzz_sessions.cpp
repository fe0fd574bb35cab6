// The shift readers. The bytes are an answer: read as a branch's shift list
// (the list out of its envelope, each shift with the branch's defaults) and
// as a shift's summary, and the two put together as the screens do. A
// shift's duration is never negative, and a summary holds at most 1,000
// payment lines.
#include "FuzzSupport.h"

#include "api/ApiException.h"
#include "api/Envelope.h"
#include "api/JsonRead.h"
#include "features/sessions/Records.h"

#include <cstdint>

using namespace tarnvale;
using namespace tarnvale::sessions;

namespace {

std::vector<ShiftSession> shiftList(const api::JsonValue &body, const QDateTime &now)
{
    std::vector<ShiftSession> shifts;
    try {
        for (const api::JsonValue &element :
             api::listFromEnvelope(body, {"shifts", "sessions", "data", "items"})) {
            if (!element.isObject())
                continue; // the list fails there
            ShiftSession s = readListedShift(element, QStringLiteral("b1"), QStringLiteral("Harbour"));
            FUZZ_EXPECT(s.branchId && s.branchName); // the defaults stand in
            (void)isOpen(s);
            if (const auto duration = sessionDuration(s, now))
                FUZZ_EXPECT(duration->count() >= 0);
            shifts.push_back(std::move(s));
        }
    } catch (const api::UnreadableAnswerException &) {
    } catch (const api::ReadError &) {
    }
    sortNewestFirst(shifts);
    return shifts;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    tarnvale::fuzz::useFixedZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<api::JsonValue> body
        = api::JsonValue::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!body)
        return 0;
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<ShiftSession> shifts = shiftList(*body, now);
    if (body->isObject())
        shifts.push_back(readListedShift(*body, std::nullopt, std::nullopt));
    try {
        const ShiftSummary summary = readShiftSummary(*body);
        FUZZ_EXPECT(summary.paymentTotals.size() <= 1000);
        for (const ShiftSession &s : shifts) {
            const ShiftSession both = withSummary(s, summary);
            (void)cashVariance(both, summary);
            if (const auto duration = sessionDuration(both, now))
                FUZZ_EXPECT(duration->count() >= 0);
        }
    } catch (const api::ReadError &) {
    }
    return 0;
}
