// The company and branch readers. The bytes are an answer: read as a
// company list, a branch list, and as one company and one branch, and each
// branch asked whether its till is online. A list holds at most 10,000.
#include "FuzzSupport.h"

#include "api/JsonRead.h"
#include "features/company/Records.h"

#include <cstdint>

using namespace tarnvale;
using namespace tarnvale::company;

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
    try {
        FUZZ_EXPECT(readCompanies(*body).size() <= 10000);
    } catch (const api::ReadError &) {
    }
    std::vector<Branch> branches;
    try {
        branches = readBranches(*body);
        FUZZ_EXPECT(branches.size() <= 10000);
    } catch (const api::ReadError &) {
    }
    try {
        (void)readCompany(*body);
    } catch (const api::ReadError &) {
    }
    try {
        branches.push_back(readBranch(*body));
    } catch (const api::ReadError &) {
    }
    for (const Branch &b : branches)
        (void)isBranchOnline(b, now);
    return 0;
}
