/*
 * Reads loosely shaped JSON into expense records. readExpense() looks for most fields under
 * several key spellings and falls back to a default where nothing usable is found.
 * readExpenseItems() unwraps the value under "items" and passes each line to readExpenseItem().
 * Amounts and quantities go through numberOf(), which keeps a value that is no number (none) apart
 * from a number that cannot be held (0).
 */
#include "features/expenses/Records.h"

#include "api/JsonRead.h"

#include <cmath>

namespace tarnvale::expenses {

using api::JsonValue;

namespace {

const QString kUnknown = QStringLiteral("Unknown");

// A number, or a value whose text form is one; none when there is no
// value or it does not parse. Infinity and NaN read as 0.
std::optional<double> numberOf(const JsonValue &v)
{
    double d = 0;
    if (v.isNumber()) {
        d = v.toDouble();
    } else {
        const std::optional<QString> text = api::read::textForm(v);
        if (!text)
            return std::nullopt;
        bool ok = false;
        // " 12.50 " reads as 12.5, while "12 pcs" does not parse and gives none; "inf" does parse
        // and becomes 0 below.
        d = text->trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (!api::read::holdableAmount(d) || d == 0)
        return 0.0; // also turns -0 into 0
    return d;
}

} // namespace

ExpenseItem readExpenseItem(const JsonValue &e)
{
    ExpenseItem item;
    if (!e.isObject()) {
        item.name = api::read::textForm(e).value_or(QString());
        return item;
    }
    const std::optional<QString> name
        = api::read::textForm(api::read::first(e, {"name", "title", "item", "description", "category"}));
    // An object without a naming key, such as {"qty":2}, is named by its own JSON, so
    // readExpenseItems() does not drop it as nameless.
    item.name = name ? *name : QString::fromUtf8(e.toJson());
    item.amount = numberOf(api::read::first(e, {"amount", "total", "price"}));
    item.quantity = numberOf(api::read::first(e, {"quantity", "qty"}));
    return item;
}

ExpenseItems readExpenseItems(const JsonValue &value)
{
    JsonValue v = value;
    if (v.isMissing() || v.isNull())
        return {};
    if (v.isString()) {
        const QString text = v.toString();
        if (text.trimmed().isEmpty())
            return {};
        // Text is decoded once: "[{"name":"Ice"}]" goes on as an array and gives one line, while
        // "Ice for the bar" does not parse and is kept as written, untrimmed.
        std::optional<JsonValue> decoded = JsonValue::parse(text.toUtf8());
        if (!decoded)
            return {{}, text};
        v = *decoded;
    }
    ExpenseItems out;
    if (v.isArray()) {
        for (const JsonValue &element : v.items()) {
            ExpenseItem item = readExpenseItem(element);
            if (!item.name.isEmpty())
                out.items.push_back(std::move(item));
        }
        return out;
    }
    if (v.isObject()) {
        ExpenseItem item = readExpenseItem(v);
        if (!item.name.isEmpty())
            out.items.push_back(std::move(item));
        return out;
    }
    // Numbers, booleans and strings found inside decoded text end here. A null can only come from
    // the text "null", since a plain one returned early.
    out.text = v.isNull() ? QStringLiteral("null") : api::read::textForm(v).value_or(QString());
    return out;
}

Expense readExpense(const JsonValue &m, const QDateTime &now)
{
    Expense e;
    e.expenseBy = api::read::textForm(api::read::first(m, {"expense_by", "expenseBy"})).value_or(kUnknown);
    e.cashierUsername = api::read::textForm(api::read::first(m, {"cashier_username", "cashierUsername"}))
                            .value_or(kUnknown);
    const QString created
        = api::read::textForm(api::read::first(m, {"created_at", "expenseCreatedAt", "createdAt"}))
              .value_or(QString());
    const std::optional<QDateTime> at = api::read::instantFromText(created);
    e.createdAt = at && at->isValid() ? at->toLocalTime() : now.toLocalTime();
    e.totalAmount = numberOf(api::read::first(m, {"total_amount", "totalAmount"})).value_or(0);
    ExpenseItems items = readExpenseItems(m["items"]);
    // At most one of the two is filled: lines when the value read as lines, else the text.
    e.items = std::move(items.items);
    e.itemsText = std::move(items.text);
    return e;
}

double expensesTotal(const std::vector<Expense> &expenses)
{
    double total = 0;
    for (const Expense &e : expenses)
        total += e.totalAmount;
    return total;
}

} // namespace tarnvale::expenses
