// The analytics readers. The bytes are an answer: read as a sales summary
// and as a top-products list, then summed and merged as for all branches
// (every branch sending this answer). A top-products read keeps at most
// the number asked for, and a merge the number kept, highest revenue first.
#include "FuzzSupport.h"

#include "api/JsonRead.h"
#include "features/dashboard/Records.h"

#include <cstdint>

using namespace tarnvale;
using namespace tarnvale::dashboard;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<api::JsonValue> body
        = api::JsonValue::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!body)
        return 0;
    try {
        const SalesSummary summary = readSalesSummary(*body);
        (void)netTotal(sumSummaries({summary, summary, summary}));
    } catch (const api::ReadError &) {
    }
    const size_t asked = size % 8;
    try {
        const std::vector<TopProduct> products = readTopProducts(*body, asked);
        FUZZ_EXPECT(products.size() <= asked);
        std::vector<TopProduct> joined = products;
        joined.insert(joined.end(), products.begin(), products.end());
        const std::vector<TopProduct> merged = mergeTopProducts(joined);
        FUZZ_EXPECT(merged.size() <= size_t(kTopProductsShown));
        for (size_t i = 1; i < merged.size(); ++i)
            FUZZ_EXPECT(!(merged[i - 1].revenue < merged[i].revenue));
    } catch (const api::ReadError &) {
    }
    return 0;
}
