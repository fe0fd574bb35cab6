/*
 * Turns the JSON of shift answers into ShiftSession and ShiftSummary and works out what follows
 * from them: whether a shift is open, how long it ran, how far its cash is off and in what order
 * shifts stand. The key readers do the tolerant part: several spellings and nestings of a figure
 * are tried in order, and a figure found nowhere becomes 0 or nothing. readListedShift reads one
 * shift of a list, and withSummary later lays the figures from readShiftSummary over it. The
 * functions share no state, so they can be called in any order.
 */
#include "features/sessions/Records.h"

#include "api/JsonRead.h"

#include <algorithm>
#include <cmath>

namespace tarnvale::sessions {

using api::JsonValue;

namespace {

// Text is trimmed before it is read, so " 12.50 " gives 12.5. A value that is neither number nor
// text gives nothing, which sends the caller on to its next key.
std::optional<double> amountOf(const JsonValue &v)
{
    double d = 0;
    if (v.isNumber()) {
        d = v.toDouble();
    } else if (v.isString()) {
        bool ok = false;
        d = v.toString().trimmed().toDouble(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    if (!api::read::holdableAmount(d))
        return std::nullopt;
    return d;
}

std::optional<qint64> countOf(const JsonValue &v)
{
    // Taken as it is: by way of a double, an integer beyond 2^53 could lose its last digits.
    if (v.isInteger())
        return v.toInteger();
    if (v.isReal()) {
        const double d = std::trunc(v.toDouble());
        // Casting a double that qint64 cannot hold is undefined, and qint64 ends near 9.223e18, so
        // the bound stays a little below that. 3.9 gives 3 and -3.9 gives -3.
        if (std::isfinite(d) && std::abs(d) < 9.2e18)
            return qint64(d);
        return std::nullopt;
    }
    if (v.isString()) {
        bool ok = false;
        // Text must be a whole integer: "12" gives 12 but "12.5" gives nothing, although the JSON
        // number 12.5 gives 12.
        const qint64 n = v.toString().trimmed().toLongLong(&ok, 10);
        if (ok)
            return n;
    }
    return std::nullopt;
}

// The first key whose value `read` accepts wins, even when that value is 0: for the keys netSales
// and total, an object with netSales 0 and total 50 gives 0. Just a value that cannot be read
// moves the search on.
template <typename T, typename Read> T firstOf(const JsonValue &object, Keys keys, Read read)
{
    for (std::string_view key : keys) {
        if (const std::optional<T> value = read(object[key]))
            return *value;
    }
    return T(0);
}

// The member `key` of `object` when it is an object; missing otherwise.
JsonValue section(const JsonValue &object, std::string_view key)
{
    const JsonValue v = object[key];
    return v.isObject() ? v : JsonValue();
}

// For figures that may be nested or lie flat in their parent: with the parent as `fallback`, the
// same keys serve both shapes.
JsonValue sectionOr(const JsonValue &object, std::string_view key, const JsonValue &fallback)
{
    const JsonValue v = object[key];
    return v.isObject() ? v : fallback;
}

// Gives a missing value instead of an empty optional, so keys can be read from the result without
// a check and simply yield nothing.
JsonValue firstSectionOrMissing(const JsonValue &object, Keys keys)
{
    return firstSection(object, keys).value_or(JsonValue());
}

// The branch may come as an object holding its id or as the id itself. Empty text counts as no id,
// so that the caller's default can take its place.
std::optional<QString> branchIdOf(const JsonValue &m)
{
    JsonValue v = api::read::first(m, {"branch", "branchId"});
    if (v.isObject())
        v = api::read::first(v, {"id", "_id"});
    std::optional<QString> text = api::read::textForm(v);
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

} // namespace

double firstAmount(const JsonValue &object, Keys keys)
{
    return firstOf<double>(object, keys, amountOf);
}

// Unlike within one object, a 0 does move the search on here, but to the next object and not to
// the next key. A 0 in the end may therefore be a real 0 or a figure found nowhere.
double firstAmountAcross(Objects objects, Keys keys)
{
    for (const JsonValue &object : objects) {
        if (const double a = firstAmount(object, keys); a != 0)
            return a;
    }
    return 0;
}

qint64 firstCount(const JsonValue &object, Keys keys)
{
    return firstOf<qint64>(object, keys, countOf);
}

qint64 firstCountAcross(Objects objects, Keys keys)
{
    for (const JsonValue &object : objects) {
        if (const qint64 n = firstCount(object, keys); n != 0)
            return n;
    }
    return 0;
}

std::optional<QDateTime> firstInstant(const JsonValue &object, Keys keys)
{
    for (std::string_view key : keys) {
        // The try stands inside the loop so that an instant that cannot be represented costs its
        // own key alone and the later keys still get their turn.
        try {
            if (const std::optional<QDateTime> t = api::read::instant(object[key]); t && t->isValid())
                return t->toLocalTime();
        } catch (const api::ReadError &) {
            // Too far from the epoch to be a shift's time: try the next key.
        }
    }
    return std::nullopt;
}

std::optional<QString> firstText(const JsonValue &object, Keys keys)
{
    for (std::string_view key : keys) {
        // Empty text is passed over, so an empty "cashierName" does not hide a filled "openedBy".
        if (std::optional<QString> text = api::read::textForm(object[key]); text && !text->isEmpty())
            return text;
    }
    return std::nullopt;
}

std::optional<JsonValue> firstSection(const JsonValue &object, Keys keys)
{
    for (std::string_view key : keys) {
        if (const JsonValue v = object[key]; v.isObject())
            return v;
    }
    return std::nullopt;
}

ShiftSession readListedShift(const JsonValue &m, const std::optional<QString> &defaultBranchId,
                             const std::optional<QString> &defaultBranchName)
{
    ShiftSession s;
    s.id = firstText(m, {"id", "_id", "shiftId", "shift_id", "sessionId", "session_id"}).value_or(QString());
    s.branchId = branchIdOf(m);
    if (!s.branchId)
        s.branchId = defaultBranchId;

    const std::optional<JsonValue> summary = firstSection(m, {"summary", "data", "shiftSummary"});
    // Without a wrapped summary, the financials and stats sections are looked for in the shift
    // itself. Both choices are existing objects, so the reference copies nothing.
    const JsonValue &owner = summary ? *summary : m;
    const JsonValue sum = summary.value_or(JsonValue());
    const JsonValue financials = section(owner, "financials");
    const JsonValue stats = section(owner, "stats");

    // The shift's own figure goes before the summary's, and that before the financials'. A shift
    // with totalSales 0 and a summary with netSales 250 gives 250.
    s.totalSales = firstAmountAcross(
        {m, sum, financials},
        {"totalSales", "total_sales", "netSales", "net_sales", "salesTotal", "sales_total", "total"});
    s.ordersCount = firstCountAcross(
        {m, sum, stats}, {"ordersCount", "orders_count", "salesCount", "sales_count", "transactions"});

    s.branchName = firstText(m, {"branchName", "branch_name"});
    // When "branch" is a plain id and not an object, section gives a missing value, and the name
    // falls through to the default.
    if (!s.branchName)
        s.branchName = firstText(section(m, "branch"), {"name"});
    if (!s.branchName)
        s.branchName = defaultBranchName;

    s.cashierName
        = firstText(m, {"cashierName", "cashier_name", "openedBy", "opened_by", "userName", "username"});
    s.openedAt = firstInstant(m,
                              {"openedAt", "opened_at", "startedAt", "started_at", "startTime", "start_time",
                               "createdAt", "created_at"});
    s.closedAt = firstInstant(m, {"closedAt", "closed_at", "endedAt", "ended_at", "endTime", "end_time"});
    s.openingCash = firstAmount(m, {"openingCash", "opening_cash", "startCash", "start_cash"});
    s.closingCash = firstAmount(m, {"closingCash", "closing_cash", "endCash", "end_cash"});
    s.expectedCash = firstAmount(m, {"expectedCash", "expected_cash", "systemCash", "system_cash"});
    // Tells a known 0 from an unknown one. With a summary sent along, totals of 0 are real;
    // without one, two zeros mean that no totals were given.
    s.hasTotals = summary.has_value() || s.totalSales != 0 || s.ordersCount != 0;
    s.status = firstText(m, {"status", "state"});
    return s;
}

// Settles first where each group of figures lies, since a group may be nested or flat, then reads
// the figures from there. A missing figure stays 0 and is no error; a body or payment line of the
// wrong shape throws.
ShiftSummary readShiftSummary(const JsonValue &body)
{
    if (!body.isObject())
        throw api::ReadError("the shift summary is not a JSON object");

    // The summary may come wrapped in one of these members or be the body itself.
    const JsonValue r = firstSection(body, {"summary", "data", "shiftSummary"}).value_or(body);
    const JsonValue fin = sectionOr(r, "financials", r);
    const JsonValue sal = section(r, "sales");
    // A sales section, when there is one, replaces the financials for the figures read from S: the
    // two are not mixed, so a discount given just in financials is not seen then. Without
    // financials too, S is the summary's top level.
    const JsonValue &S = sal.isObject() ? sal : fin;
    const JsonValue st = sectionOr(r, "stats", r);
    const JsonValue pay = firstSectionOrMissing(r, {"payments", "paymentMethods"});
    const JsonValue cash = firstSectionOrMissing(r, {"cash", "cashDrawer"});
    const JsonValue sh = section(r, "shift");
    const JsonValue ex = section(r, "expenses");
    const JsonValue cu = section(r, "customers");
    const JsonValue su = section(r, "suppliers");
    const JsonValue wa = section(r, "wages");

    ShiftSummary y;
    y.grossSales = firstAmount(S, {"gross_sales", "grossSales", "subtotal"});
    y.salesTotal = firstAmount(S, {"sales_total", "salesTotal", "totalSales", "total_sales", "total"});
    y.gstAmount = firstAmount(S, {"gstAmount", "gst_amount", "tax"});
    y.serviceCharges
        = firstAmount(S, {"serviceCharges", "serviceCharge", "service_charges", "service_charge"});
    y.discounts = firstAmount(S, {"discountAmount", "discount_amount", "discounts"});
    y.deliveryCharges = firstAmount(S, {"deliveryCharges", "delivery_charges"});
    y.otherCharges = firstAmount(S, {"otherCharges", "other_charges"});
    y.refunds = firstAmount(S, {"totalRefund", "total_refund", "refunds"});

    // The order of objects outranks the order of keys: a totalSales at the top level is taken
    // before a netSales inside the sales section.
    y.netSales = firstAmountAcross(
        {r, sal, fin},
        {"netSales", "net_sales", "totalSales", "total_sales", "salesTotal", "sales_total", "total"});
    // No net figure was found, or it was 0, so it is built from its parts. Gross 1000, tax 170 and
    // delivery 50, less discounts 100 and refunds 20, make 1100. When the parts are 0 as well, the
    // result stays 0.
    if (y.netSales == 0) {
        y.netSales = y.grossSales + y.gstAmount + y.serviceCharges + y.deliveryCharges + y.otherCharges
            - y.discounts - y.refunds;
    }

    y.transactions
        = firstCountAcross({S, st, r}, {"total_transactions", "totalTransactions", "transactions"});
    y.salesCount = firstCountAcross({S, st, r},
                                    {"sale_count", "saleCount", "sales_count", "salesCount", "ordersCount"});
    y.refundCount = firstCountAcross({S, st, r}, {"refund_count", "refundCount"});

    // The per-method list is looked for beside the sales figures when they have their own section,
    // otherwise at the top level. The first key that holds an array wins, even if the array is
    // empty.
    const JsonValue &methodsOwner = sal.isObject() ? sal : r;
    JsonValue methods;
    for (std::string_view key : {"by_payment_method", "byPaymentMethod"}) {
        if (const JsonValue v = methodsOwner[key]; v.isArray()) {
            methods = v;
            break;
        }
    }
    const std::vector<JsonValue> lines = api::read::boundedItems(methods, 1000, "payment methods in one shift");
    if (!lines.empty()) {
        for (const JsonValue &line : lines) {
            if (!line.isObject())
                throw api::ReadError("a payment method line is not a JSON object");
            PaymentMethodTotal t;
            // A line without a method name is kept under "Unknown", so its money still shows among
            // the totals.
            t.paymentMethod = api::read::textForm(api::read::first(line, {"payment_method", "paymentMethod"}))
                                  .value_or(QStringLiteral("Unknown"));
            t.count = firstCount(line, {"count"});
            t.total = firstAmount(line, {"total"});
            y.paymentTotals.push_back(t);
        }
    } else {
        // Without a list of lines, the methods are read from fixed fields, in a payments section
        // or at the top level. Those fields carry no count, hence the 0, and a method with no
        // money is left out.
        const JsonValue &p = pay.isObject() ? pay : r;
        const auto fixed = [&](const char *method, Keys keys) {
            if (const double total = firstAmount(p, keys); total != 0)
                y.paymentTotals.push_back({QString::fromLatin1(method), 0, total});
        };
        // At the top level "cash" may be the cash drawer's object, read as such above. An object
        // is no amount, so it adds no payment line here.
        fixed("cash", {"cashSales", "cash_sales", "cash"});
        fixed("card", {"cardSales", "card_sales", "card"});
        fixed("wallet/bank", {"walletSales", "wallet_sales", "wallet", "bank"});
    }

    y.customersTotal = firstAmount(cu, {"total"});
    y.customersCredit = firstAmount(cu, {"credit"});
    y.customersDebit = firstAmount(cu, {"debit"});
    y.customersPayment = firstAmount(cu, {"payment"});
    y.customersOpeningBalance = firstAmount(cu, {"opening_balance", "openingBalance"});

    y.suppliersTotal = firstAmount(su, {"total"});
    y.suppliersPurchase = firstAmount(su, {"purchase"});
    y.suppliersPayment = firstAmount(su, {"payment"});
    y.suppliersReturns = firstAmount(su, {"returns", "supplier_returns", "supplierReturns"});
    y.suppliersOpeningBalance = firstAmount(su, {"opening_balance", "openingBalance"});

    y.wagesPaymentCount = firstCount(wa, {"payment_count", "paymentCount"});
    y.wagesTotalPaid = firstAmount(wa, {"total_paid", "totalPaid"});

    y.expenseCount = firstCount(ex, {"expense_count", "expenseCount"});
    y.expensesTotal
        = firstAmountAcross({ex, r, fin}, {"total", "expenses", "totalExpenses", "total_expenses"});

    // Each cash figure is searched for on its own, so the three may come from different sections.
    y.openingCash = firstAmountAcross({r, cash, sh}, {"openingCash", "opening_cash"});
    y.closingCash = firstAmountAcross({r, cash, sh}, {"closingCash", "closing_cash"});
    y.expectedCash = firstAmountAcross({r, cash, sh}, {"expectedCash", "expected_cash"});
    return y;
}

// Lays the summary over a copy and leaves id, branch, cashier, times and status as listed.
// `session` itself is not changed.
ShiftSession withSummary(const ShiftSession &session, const ShiftSummary &summary)
{
    ShiftSession s = session;
    // A cash figure of 0 may mean that the summary had none, so it must not wipe out the listed
    // one: listed 200 and summary 0 stay 200.
    if (summary.openingCash != 0)
        s.openingCash = summary.openingCash;
    if (summary.closingCash != 0)
        s.closingCash = summary.closingCash;
    if (summary.expectedCash != 0)
        s.expectedCash = summary.expectedCash;
    // The sales figures are taken even when they are 0, and from here on they count as known. The
    // count is that of sales, not of transactions.
    s.totalSales = summary.netSales;
    s.ordersCount = summary.salesCount;
    s.hasTotals = true;
    return s;
}

// A closing time outranks the status, so a shift still marked "open" that has one is closed. A
// word not listed below, such as "paused", also means not open.
bool isOpen(const ShiftSession &session)
{
    if (session.closedAt)
        return false;
    const QString word = session.status.value_or(QString()).toLower();
    return word.isEmpty() || word == QLatin1String("open") || word == QLatin1String("active")
        || word == QLatin1String("running");
}

std::optional<std::chrono::milliseconds> sessionDuration(const ShiftSession &session, const QDateTime &now)
{
    if (!session.openedAt)
        return std::nullopt;
    const QDateTime end = session.closedAt.value_or(now);
    // The second test matters for a closed shift: its opening may lie before its end and still be
    // in the future. Opened 09:00 and closed 17:30 gives 30,600,000 ms once both have passed.
    if (*session.openedAt > end || *session.openedAt > now)
        return std::nullopt;
    return std::chrono::milliseconds(session.openedAt->msecsTo(end));
}

// Both figures come from the summary and not from the session. Counted 480 against expected 500
// gives -20, so a shortage is negative.
std::optional<double> cashVariance(const ShiftSession &session, const ShiftSummary &summary)
{
    if (isOpen(session))
        return std::nullopt;
    return summary.closingCash - summary.expectedCash;
}

// Sorts pairs of instant and index instead of the shifts, then moves each shift once to its new
// place.
void sortNewestFirst(std::vector<ShiftSession> &sessions)
{
    // Each opening's instant is worked out once: a local date-time's is
    // dear, and a sort would ask for it at every comparison.
    std::vector<std::pair<qint64, size_t>> keys(sessions.size());
    // A missing opening counts as the epoch, which puts it after any opening later than 1970.
    for (size_t i = 0; i < sessions.size(); ++i)
        keys[i] = {sessions[i].openedAt ? sessions[i].openedAt->toMSecsSinceEpoch() : qint64(0), i};
    // Compares instants alone and strictly: shifts with equal openings keep the order they came
    // in, and a list with ties still passes as sorted below.
    const auto newer = [](const std::pair<qint64, size_t> &a, const std::pair<qint64, size_t> &b) {
        return a.first > b.first;
    };
    // A list already in order is left untouched, which spares moving its shifts.
    if (std::is_sorted(keys.begin(), keys.end(), newer))
        return;
    std::stable_sort(keys.begin(), keys.end(), newer);
    std::vector<ShiftSession> sorted;
    sorted.reserve(sessions.size());
    // Each index occurs once among the keys, so no shift is moved from twice.
    for (const auto &[instant, at] : keys)
        sorted.push_back(std::move(sessions[at]));
    sessions = std::move(sorted);
}

} // namespace tarnvale::sessions
