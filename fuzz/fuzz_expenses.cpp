// The expense readers. The bytes are an answer: read as an expense list (the
// list out of its envelope, each expense dated at reading when it has no
// readable date), and read as the items of one expense. Amounts are finite,
// listed lines are named, and every expense has a valid date.
#include "FuzzSupport.h"

#include "api/ApiException.h"
#include "api/Envelope.h"
#include "api/JsonRead.h"
#include "features/expenses/Records.h"

#include <cmath>
#include <cstdint>

using namespace tarnvale;
using namespace tarnvale::expenses;

namespace {

void expectWellRead(const std::vector<ExpenseItem> &items)
{
    for (const ExpenseItem &item : items) {
        FUZZ_EXPECT(!item.name.isEmpty());
        FUZZ_EXPECT(!item.amount || std::isfinite(*item.amount));
        FUZZ_EXPECT(!item.quantity || std::isfinite(*item.quantity));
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
    const std::optional<api::JsonValue> body
        = api::JsonValue::parse(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!body)
        return 0;
    const QDateTime now = QDateTime::currentDateTime();
    std::vector<Expense> expenses;
    try {
        for (const api::JsonValue &element : api::listFromEnvelope(*body, {"expenses", "data", "items"})) {
            if (element.isObject())
                expenses.push_back(readExpense(element, now));
        }
    } catch (const api::UnreadableAnswerException &) {
    } catch (const api::ReadError &) {
    }
    if (body->isObject())
        expenses.push_back(readExpense(*body, now));
    for (const Expense &e : expenses) {
        FUZZ_EXPECT(std::isfinite(e.totalAmount));
        FUZZ_EXPECT(e.createdAt.isValid());
        expectWellRead(e.items);
    }
    (void)expensesTotal(expenses);
    expectWellRead(readExpenseItems(*body).items);
    return 0;
}
