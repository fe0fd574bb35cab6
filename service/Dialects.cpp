/*
 * Writes a till's sales, shifts, shift summaries and expenses as JSON, in the differing key names,
 * number forms and time forms of four till generations. A list is framed by beginList and endList,
 * with sale, shift or expense called in between for each record, while summary writes a document
 * of its own. The methods branch on the dialect, and sale hands legacy and mixed rows to methods
 * of their own. Amounts arrive in cents and instants in milliseconds since the epoch. Some records
 * come out odd, picked by quirk from their number, so repeated output stays identical.
 */
#include "Dialects.h"

#include <QRegularExpression>

#include <cstdio>

namespace tarnvale::service {

namespace {

// Month and day count from 1, as printed. The year is signed and wide because an instant may lie
// far outside four digits.
struct Civil {
    qint64 year;
    unsigned month, day, hour, minute, second, milli;
};

// Proleptic Gregorian calendar fields of a UTC instant.
Civil civil(qint64 ms)
{
    // Division rounds towards zero, so an instant before 1970 leaves a negative remainder. The
    // correction borrows a day: -1 ms gives day -1 and 86399999 ms, which is 1969-12-31
    // 23:59:59.999.
    qint64 days = ms / 86400000;
    qint64 rest = ms % 86400000;
    if (rest < 0) {
        rest += 86400000;
        --days;
    }
    // Counts days from 1 March of year 0, which puts the leap day at the end of a counting year.
    // The first day of 1970 becomes 719468.
    const qint64 z = days + 719468;
    // An era is 400 years or 146097 days, after which the calendar repeats. Subtracting 146096
    // first makes the division round down for negative days too, which keeps doe within 0 to
    // 146096.
    const qint64 era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = unsigned(z - era * 146097);
    // Takes the leap days out before dividing by 365: one per 1460 days, put back once per
    // century, and one out again on the era's last day. For the first day of 1970, doe is 135080
    // and (135080 - 92 + 3 - 0) / 365 gives 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    // Day of the counting year, 0 to 365 from 1 March; in the example 135080 - (134685 + 92 - 3) =
    // 306.
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0; March to July and August to December are 153 days each. Day
    // 306 gives mp 10, hence January. January and February belong to the next calendar year, so
    // the year gains one: 369 + 1600 + 1 = 1970.
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    const qint64 year = qint64(yoe) + era * 400 + (month <= 2 ? 1 : 0);
    return {year,
            month,
            doy - (153 * mp + 2) / 5 + 1,
            unsigned(rest / 3600000),
            unsigned(rest / 60000 % 60),
            unsigned(rest / 1000 % 60),
            unsigned(rest % 1000)};
}

// The slower way through printf, for years outside 0 to 9999 and for the legacy local date. The
// arguments have a fixed order and types, with the year first as a long long, so a pattern must
// take them in that order or pick them by position, as %3$02u picks the day.
std::string format(const char *pattern, qint64 ms)
{
    const Civil c = civil(ms);
    char text[40];
    std::snprintf(text, sizeof text, pattern, (long long)c.year, c.month, c.day, c.hour, c.minute, c.second,
                  c.milli);
    return text;
}

// "dine_in" as the legacy tills write it: DINE_IN.
std::string upper(std::string_view text)
{
    // Plain ASCII arithmetic, so the result does not depend on the locale and other bytes pass
    // unchanged. Empty text stays empty, which lets optionalField drop the key.
    std::string out(text);
    for (char &c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

// "dine_in" as a person would type it: Dine in.
std::string words(std::string_view text)
{
    std::string out(text);
    for (char &c : out)
        if (c == '_')
            c = ' ';
    if (!out.empty() && out[0] >= 'a' && out[0] <= 'z')
        out[0] = char(out[0] - 'a' + 'A');
    return out;
}

// The product's name; empty when the catalogue has none (the line is then
// sent without one).
std::string_view nameOf(const ProductNames &names, std::string_view id)
{
    // The view points into the map's own string, so it must not outlive names or a change to that
    // entry.
    const auto found = names.find(id);
    return found == names.end() ? std::string_view() : std::string_view(found->second);
}

// Leaves the key out altogether when the text is empty, so a reader meets a missing field and not
// an empty one.
void optionalField(JsonOut &out, std::string_view key, std::string_view text)
{
    if (!text.empty())
        out.field(key, text);
}

// Adds up quantities: 2 coffees and 1 cake on two lines give 3 here and 2 from lineCount.
qint64 pieceCount(std::string_view encoded)
{
    qint64 pieces = 0;
    Store::forEachLine(encoded, [&pieces](const LineView &l) { pieces += l.quantity; });
    return pieces;
}

// Which of a till's records come out with one of its quirks: a fixed share
// of them, picked by the record's number, so the same records every time.
bool quirk(qint64 id, qint64 every, qint64 which)
{
    // With every 23 and which 5, the records 5, 28 and 51 are picked. Changing either number moves
    // the quirk to other stored records.
    return id % every == which;
}

// Counts separators without reading the lines, so two semicolons mean three lines and the text
// must not end in one. Empty text needs its own answer, or it would count as one line.
qint64 lineCount(std::string_view encoded)
{
    if (encoded.empty())
        return 0;
    return qint64(std::count(encoded.begin(), encoded.end(), ';')) + 1;
}

// A sale gets its time plus three letters spelling the serial in base 26, lowest digit first:
// serial 28 gives 2, 1, 0 and so CBA. The letters repeat after 17576 serials, and the time then
// tells the sales apart. A refund's identifier carries no time, which is why legacySale keeps
// refunds out of the local date format.
std::string legacySaleId(const SaleRow &row)
{
    if (row.refund)
        return "REFUND-" + std::to_string(row.serial);
    std::string id = std::to_string(row.createdMs); // 13 digits: the till's clock in ms
    qint64 n = row.serial;
    for (int i = 0; i < 3; ++i, n /= 26)
        id += char('A' + n % 26);
    return id;
}

// How a generation names the accounts sections of a shift summary.
struct AccountKeys {
    const char *openingBalance;
    const char *supplierReturns;
    const char *paymentCount;
    const char *totalPaid;
    const char *expenseCount;
    // When set, amounts and the wages count go out as text; the expense count stays a number in
    // all three tables.
    bool textAmounts;
};

const AccountKeys kSnakeAccounts{"opening_balance", "returns",       "payment_count",
                                 "total_paid",      "expense_count", false};
const AccountKeys kLegacyAccounts{"openingBalance", "supplierReturns", "paymentCount",
                                  "totalPaid",      "expenseCount",    true};
// Not one style throughout: a reader of this generation has to accept snake case and camel case
// within one document.
const AccountKeys kMixedAccounts{"opening_balance", "returns",       "paymentCount",
                                 "totalPaid",       "expense_count", false};

// Customers, suppliers, wages and pay-outs of a shift.
void accountSections(JsonOut &out, const ShiftFigures &f, const AccountKeys &keys)
{
    const Shift &s = f.shift;
    // Money in all four sections passes through here, so the choice between text and number is
    // made in one place.
    const auto amount = [&](const char *key, qint64 cents) {
        out.key(key);
        keys.textAmounts ? out.moneyText(cents) : out.money(cents);
    };
    // Adds four members to an object the caller has already opened, and leaves that object open
    // for the caller to close.
    out.key("customers").beginObject();
    // The total is worked out here from the shift's parts: opening 10000, credit 2500, payment
    // 4000 and debit 500 give 8000. For suppliers, purchases add to the opening balance while
    // payments and returns reduce it.
    amount("total", s.customersOpening + s.customersCredit - s.customersPayment - s.customersDebit);
    amount("credit", s.customersCredit);
    amount("debit", s.customersDebit);
    amount("payment", s.customersPayment);
    amount(keys.openingBalance, s.customersOpening);
    out.endObject().key("suppliers").beginObject();
    amount("total", s.suppliersOpening + s.suppliersPurchase - s.suppliersPayment - s.suppliersReturns);
    amount("purchase", s.suppliersPurchase);
    amount("payment", s.suppliersPayment);
    amount(keys.supplierReturns, s.suppliersReturns);
    amount(keys.openingBalance, s.suppliersOpening);
    out.endObject().key("wages").beginObject().key(keys.paymentCount);
    keys.textAmounts ? out.value(std::to_string(s.wagesCount)) : out.value(s.wagesCount);
    amount(keys.totalPaid, s.wagesPaid);
    out.endObject().key("expenses").beginObject().field(keys.expenseCount, f.expenseCount);
    amount("total", f.expensesTotal);
    out.endObject();
}

} // namespace

namespace {

// Writes `value` as `width` digits at `at` (years 0 to 9999 and the other
// fields always fit).
void put(char *at, unsigned value, int width)
{
    // Fills from the right with leading zeros and writes no terminator. Digits beyond the width
    // are dropped, so 10000 in four places would read 0000; fourDigitYear keeps such years away.
    for (int i = width - 1; i >= 0; --i, value /= 10)
        at[i] = char('0' + value % 10);
}

// A time laid out in `pattern` (a copy of the text with the fields' places
// given): every sale carries one, so without printf.
std::string layout(std::string pattern, const Civil &c, int year, int month, int day, int hour, int minute,
                   int second, int milli)
{
    // The places are offsets into the pattern, and the characters between the fields stay as
    // given. Nothing checks the offsets, so a changed pattern needs new ones.
    char *text = pattern.data();
    put(text + year, unsigned(c.year), 4);
    put(text + month, c.month, 2);
    put(text + day, c.day, 2);
    put(text + hour, c.hour, 2);
    put(text + minute, c.minute, 2);
    put(text + second, c.second, 2);
    // A negative place means the pattern has no milliseconds; they are then cut off, not rounded.
    if (milli >= 0)
        put(text + milli, c.milli, 3);
    return pattern;
}

bool fourDigitYear(const Civil &c)
{
    // Years outside this range go to format, which widens the field or adds a sign where put could
    // do neither.
    return c.year >= 0 && c.year <= 9999;
}

} // namespace

std::string isoMillisZ(qint64 ms)
{
    const Civil c = civil(ms);
    if (!fourDigitYear(c))
        return format("%04lld-%02u-%02uT%02u:%02u:%02u.%03uZ", ms);
    // The year sits at place 0 and the milliseconds at 20, so instant 0 reads
    // 1970-01-01T00:00:00.000Z.
    return layout("0000-00-00T00:00:00.000Z", c, 0, 5, 8, 11, 14, 17, 20);
}

std::string isoOffset(qint64 ms)
{
    const Civil c = civil(ms);
    if (!fourDigitYear(c))
        return format("%04lld-%02u-%02uT%02u:%02u:%02u+00:00", ms);
    // The offset is constant text because the fields are UTC already; 1999 ms reads
    // 1970-01-01T00:00:01+00:00.
    return layout("0000-00-00T00:00:00+00:00", c, 0, 5, 8, 11, 14, 17, -1);
}

std::string isoBasic(qint64 ms)
{
    const Civil c = civil(ms);
    if (!fourDigitYear(c))
        return format("%04lld%02u%02uT%02u%02u%02uZ", ms);
    // The T at place 8 is the one separator, so the hour starts at 9: 1999 ms reads
    // 19700101T000001Z.
    return layout("00000000T000000Z", c, 0, 4, 6, 9, 11, 13, -1);
}

void Spelling::beginList(JsonOut &out, ListKind kind) const
{
    // Both tables are indexed by the numeric value of ListKind, so their order must follow that
    // enum's.
    static const char *const current[] = {"sales", "shifts", "expenses"};
    static const char *const mixed[] = {"sales", "sessions", "items"};
    const int k = int(kind);
    switch (m_dialect) {
    case Dialect::Current:
    case Dialect::Compact:
        out.beginObject().key(m_compact && kind == ListKind::Sales ? "items" : current[k]).beginArray();
        break;
    case Dialect::Legacy:
        // A bare list is the array alone with no object round it. endList asks the same question,
        // so both must get the same kind.
        if (bare(kind))
            out.beginArray();
        else
            out.beginObject().key("data").beginArray();
        break;
    case Dialect::Mixed:
        out.beginObject().key("data").beginObject().key(mixed[k]).beginArray();
        break;
    }
}

void Spelling::endList(JsonOut &out, ListKind kind) const
{
    // Closes from the inside out: the array, the inner object of the mixed form, then the outer
    // object. For the other generations beginList opens the outer object without asking bare, so
    // the levels match only if bare holds for legacy lists alone.
    out.endArray();
    if (m_dialect == Dialect::Mixed)
        out.endObject();
    if (!bare(kind))
        out.endObject();
}

void Spelling::sale(JsonOut &out, const SaleRow &row, const ProductNames &names) const
{
    if (m_dialect == Dialect::Legacy)
        return legacySale(out, row, names);
    if (m_dialect == Dialect::Mixed)
        return mixedSale(out, row, names);
    // Eight hex digits at least, so row 255 becomes sal_000000ff. A larger number widens the text,
    // and the buffer has room for all sixteen digits.
    char id[24];
    std::snprintf(id, sizeof id, "sal_%08llx", (unsigned long long)row.id);
    out.beginObject()
        .field("_id", id)
        .field("serial_number", row.serial)
        .field("branchId", m_branch.id)
        .moneyField("total", row.total)
        .moneyField("subtotal", row.subtotal)
        .moneyField("discount_amount", row.discount)
        .moneyField("gst_amount", row.gst)
        .moneyField("service_charge", row.service)
        .moneyField("delivery_charges", row.delivery)
        .moneyField("other_charges", row.other)
        .moneyField("total_refund", row.refunded)
        // The compact build counts pieces, not lines.
        .field("items_count", m_compact ? pieceCount(row.lines) : lineCount(row.lines))
        .field("created_at", isoMillisZ(row.createdMs))
        .field("cashier_name", row.cashier);
    // These three disappear when empty, while sale_status is written whatever it holds.
    optionalField(out, "payment_method", row.paymentMethod);
    optionalField(out, "payment_status", row.paymentStatus);
    optionalField(out, "order_type", row.orderType);
    out.field("sale_status", row.saleStatus);
    // A quick sale rung up as an amount: the count, but no lines.
    if (!m_compact && !row.refund && quirk(row.id, 23, 5))
        return void(out.endObject());
    // price is for one piece and total is worked out per line: 3 pieces at 450 give 1350. A line
    // without an identifier or a known name goes out without that key but keeps its amounts.
    out.key("items").beginArray();
    Store::forEachLine(row.lines, [&](const LineView &l) {
        out.beginObject();
        optionalField(out, "productId", l.productId);
        optionalField(out, "name", nameOf(names, l.productId));
        out.field("quantity", l.quantity)
            .moneyField("price", l.unitCents)
            .moneyField("total", l.quantity * l.unitCents)
            .endObject();
    });
    out.endArray().endObject();
}

void Spelling::legacySale(JsonOut &out, const SaleRow &row, const ProductNames &names) const
{
    // Padded to four digits but not cut: 7 is sent as 0007 and 12345 in full.
    char serial[24];
    std::snprintf(serial, sizeof serial, "%04lld", (long long)row.serial);
    out.beginObject().field("externalId", legacySaleId(row)).field("serialNumber", serial).key("branchId");
    bool numeric = false;
    // A till number such as 40213 converts, but DT-1001 does not; such a branch goes out as an
    // object even for a record that quirk picks.
    const qint64 desktop = m_branch.desktopId.toLongLong(&numeric);
    if (numeric && quirk(row.id, 29, 7)) {
        out.value(desktop); // an older firmware sends the till's number
    } else {
        out.beginObject().field("_id", m_branch.id).field("name", m_branch.name).endObject();
    }
    // This generation gives a refund's total the opposite sign, so a stored 1250 goes out as minus
    // 1250 cents. The other amounts keep their stored sign, and the other two sale writers send
    // the total as stored too.
    const qint64 total = row.refund ? -row.total : row.total;
    out.key("total");
    if (quirk(row.id, 7, 3)) // padded as on the till's receipt
        out.value(" " + JsonOut::centsText(total) + " ");
    else
        out.moneyText(total);
    out.key("subtotal")
        .moneyText(row.subtotal)
        .key("discountAmount")
        .moneyText(row.discount)
        .key("gstAmount")
        .moneyText(row.gst)
        .key("serviceCharges")
        .moneyText(row.service)
        .key("deliveryCharges")
        .moneyText(row.delivery)
        .key("otherCharges")
        .moneyText(row.other)
        .key("totalRefund")
        .moneyText(row.refunded)
        .field("itemsCount", lineCount(row.lines));
    // A till set to the local date format writes a time no ISO reader
    // takes; the identifier still carries the till's clock.
    if (!row.refund && quirk(row.id, 31, 11))
        out.field("saleCreatedAt", format("%3$02u/%2$02u/%1$04lld %4$02u:%5$02u", row.createdMs));
    else
        out.field("saleCreatedAt", isoOffset(row.createdMs));
    out.field("cashierName", row.cashier);
    optionalField(out, "paymentMethod", upper(row.paymentMethod));
    optionalField(out, "paymentStatus", upper(row.paymentStatus));
    optionalField(out, "orderType", upper(row.orderType));
    out.field("saleStatus", upper(row.saleStatus)).key("items").beginArray();
    // A line carries the product's name but not its identifier, so a product without a name cannot
    // be told from the output. The quantity is text here, unlike in the other two sale writers.
    Store::forEachLine(row.lines, [&](const LineView &l) {
        out.beginObject();
        optionalField(out, "productName", nameOf(names, l.productId));
        out.field("qty", std::to_string(l.quantity))
            .key("unitPrice")
            .moneyText(l.unitCents)
            .key("lineTotal")
            .moneyText(l.quantity * l.unitCents)
            .endObject();
    });
    out.endArray().endObject();
}

void Spelling::mixedSale(JsonOut &out, const SaleRow &row, const ProductNames &names) const
{
    // Whole seconds and the serial: 1700000000123 with serial 42 gives 1700000000-42. The serial
    // can still be read from here when sn is left out below.
    out.beginObject().field("id", std::to_string(row.createdMs / 1000) + "-" + std::to_string(row.serial));
    if (!quirk(row.id, 17, 3)) // sales queued while offline come without their serial
        out.field("sn", row.serial);
    out.field("branchId", m_branch.id)
        .moneyField("total", row.total)
        .moneyField("subtotal", row.subtotal)
        .moneyField("discountAmount", row.discount)
        .moneyField("gst_amount", row.gst)
        .moneyField("service_fee", row.service)
        .moneyField("delivery_charges", row.delivery)
        .moneyField("otherCharges", row.other)
        .moneyField("total_refund", row.refunded)
        .field("created_at", isoBasic(row.createdMs))
        .field("cashierName", row.cashier);
    optionalField(out, "payment_method", words(row.paymentMethod));
    // The status goes out with a trailing space. Emptiness is tested before the space is added,
    // because optionalField would no longer see an empty text.
    if (!row.paymentStatus.empty() && !quirk(row.id, 19, 2))
        out.field("paymentStatus", words(row.paymentStatus) + " ");
    optionalField(out, "type", words(row.orderType));
    out.field("saleStatus", words(row.saleStatus)).key("items").beginArray();
    Store::forEachLine(row.lines, [&](const LineView &l) {
        out.beginObject();
        optionalField(out, "title", nameOf(names, l.productId));
        out.field("qty", l.quantity)
            .moneyField("price", l.unitCents)
            .moneyField("subtotal", l.quantity * l.unitCents)
            .endObject();
    });
    out.endArray().endObject();
}

// Row 42 reads shf_42, S-42 or 42. shiftRowId takes all three back, so a new prefix here has to be
// added to its pattern as well.
QString Spelling::shiftId(qint64 id) const
{
    switch (m_dialect) {
    case Dialect::Current:
    case Dialect::Compact:
        return QStringLiteral("shf_%1").arg(id);
    case Dialect::Legacy:
        return QStringLiteral("S-%1").arg(id);
    case Dialect::Mixed:
        break;
    }
    return QString::number(id);
}

std::optional<qint64> Spelling::shiftRowId(const QString &publicId)
{
    // Fifteen digits fit a qint64, so the conversion cannot overflow. Either prefix or none is
    // accepted whatever the till's generation; empty text, a sign, other letters or a sixteenth
    // digit give no value.
    static const QRegularExpression pattern(QStringLiteral("^(?:shf_|S-)?([0-9]{1,15})$"));
    const QRegularExpressionMatch match = pattern.match(publicId);
    return match.hasMatch() ? std::optional(match.captured(1).toLongLong()) : std::nullopt;
}

void Spelling::shift(JsonOut &out, const ShiftFigures &f) const
{
    const Shift &s = f.shift;
    // A shift counts as open exactly when it has no closing time. The closing cash is a separate
    // optional value and is tested on its own.
    const bool open = !s.closedMs;
    switch (m_dialect) {
    case Dialect::Current:
    case Dialect::Compact:
        out.beginObject()
            .field("id", shiftId(s.id))
            .field("branchId", m_branch.id)
            .field("branchName", m_branch.name)
            .field("cashierName", s.cashier)
            .field("openedAt", isoMillisZ(s.openedMs));
        // An open shift has closedAt as null here, while the legacy and mixed forms leave the key
        // out.
        out.key("closedAt");
        open ? out.null() : out.value(isoMillisZ(*s.closedMs));
        out.moneyField("openingCash", s.openingCash).key("closingCash");
        f.closingCash ? out.money(*f.closingCash) : out.null();
        out.moneyField("expectedCash", f.expectedCash);
        // Closed shifts 5, 10 and 15 are among those picked; an open shift always states its
        // status.
        if (open || !quirk(s.id, 5, 0)) // some closed shifts come without a status word
            out.field("status", open ? "open" : "closed");
        out.endObject();
        return;
    case Dialect::Legacy:
        out.beginObject()
            .field("_id", shiftId(s.id))
            .key("branch")
            .beginObject()
            .field("_id", m_branch.id)
            .field("name", m_branch.name)
            .endObject()
            .field("cashier_name", s.cashier);
        if (!quirk(s.id, 7, 0)) // a till that lost its clock at opening sends no opening time
            out.field("opened_at", s.openedMs / 1000); // seconds
        if (!open)
            out.field("closed_at", *s.closedMs / 1000);
        out.key("opening_cash").moneyText(s.openingCash);
        // A drawer not yet counted goes out as zero here, so a reader cannot tell it from one
        // counted at zero; the current form sends null and the mixed form drops the key.
        out.key("closing_cash").moneyText(f.closingCash.value_or(0));
        out.key("expected_cash").moneyText(f.expectedCash);
        out.key("total_sales").moneyText(f.netSales());
        out.field("orders_count", f.sales.salesCount).field("state", open ? "OPEN" : "CLOSED").endObject();
        return;
    case Dialect::Mixed:
        // Times are unrounded milliseconds, where legacy sends whole seconds: 1700000000123 here
        // is 1700000000 there.
        out.beginObject()
            .field("sessionId", s.id)
            .field("branchId", m_branch.id)
            .field("userName", s.cashier)
            .field("startTime", s.openedMs); // milliseconds
        if (!open)
            out.field("endTime", *s.closedMs);
        out.moneyField("startCash", s.openingCash);
        if (f.closingCash)
            out.moneyField("endCash", *f.closingCash);
        out.moneyField("systemCash", f.expectedCash)
            .key("summary")
            .beginObject()
            .moneyField("netSales", f.netSales())
            .field("salesCount", f.sales.salesCount)
            .endObject()
            .field("status", open ? "Active" : "Closed")
            .endObject();
        return;
    }
}

void Spelling::summary(JsonOut &out, const ShiftFigures &f) const
{
    const Shift &s = f.shift;
    const SalesTotals &t = f.sales;
    // Needed by the legacy form, which has three fixed buckets in place of a list. A method that
    // is neither cash nor card, an empty one included, lands in the last: wallet 1000 and bank 500
    // give a walletSales of 1500.
    qint64 cash = 0, card = 0, walletOrBank = 0;
    for (const MethodTotal &m : f.methods) {
        if (m.method == QLatin1String("cash"))
            cash += m.total;
        else if (m.method == QLatin1String("card"))
            card += m.total;
        else
            walletOrBank += m.total;
    }

    switch (m_dialect) {
    case Dialect::Current:
    case Dialect::Compact: {
        out.beginObject().key("data").beginObject();
        out.key("shift")
            .beginObject()
            .field("id", shiftId(s.id))
            .field("cashierName", s.cashier)
            .field("openedAt", isoMillisZ(s.openedMs))
            .key("closedAt");
        s.closedMs ? out.value(isoMillisZ(*s.closedMs)) : out.null();
        out.endObject();
        // total_transactions includes refunds, so 40 sales and 2 refunds give 42. sales_total
        // appears in this form alone.
        out.key("sales")
            .beginObject()
            .moneyField("gross_sales", t.subtotal)
            .moneyField("sales_total", t.salesTotal)
            .moneyField("gst_amount", t.gst)
            .moneyField("service_charges", t.service)
            .moneyField("discount_amount", t.discount)
            .moneyField("delivery_charges", t.delivery)
            .moneyField("other_charges", t.other)
            .moneyField("total_refund", t.refunds)
            .moneyField("net_sales", f.netSales())
            .field("total_transactions", t.salesCount + t.refundCount)
            .field("sale_count", t.salesCount)
            .field("refund_count", t.refundCount)
            .key("by_payment_method")
            .beginArray();
        // The payment_method key is written even when the method is empty, which the mixed form
        // below avoids.
        for (const MethodTotal &m : f.methods) {
            out.beginObject()
                .field("payment_method", m.method)
                .field("count", m.count)
                .moneyField("total", m.total)
                .endObject();
        }
        out.endArray().endObject();
        out.key("cash").beginObject().moneyField("opening_cash", s.openingCash).key("closing_cash");
        f.closingCash ? out.money(*f.closingCash) : out.null();
        out.moneyField("expected_cash", f.expectedCash).endObject();
        accountSections(out, f, kSnakeAccounts);
        out.endObject().endObject();
        return;
    }
    case Dialect::Legacy: {
        const auto text = [&out](const char *key, qint64 cents) { out.key(key).moneyText(cents); };
        out.beginObject().key("summary").beginObject();
        out.key("financials").beginObject();
        text("grossSales", t.subtotal);
        text("gstAmount", t.gst);
        text("serviceCharge", t.service);
        text("discountAmount", t.discount);
        text("deliveryCharges", t.delivery);
        text("otherCharges", t.other);
        text("totalRefund", t.refunds);
        text("netSales", f.netSales());
        out.endObject();
        out.key("stats")
            .beginObject()
            .field("totalTransactions", t.salesCount + t.refundCount)
            .field("saleCount", t.salesCount)
            .field("refundCount", t.refundCount)
            .endObject();
        out.key("paymentMethods").beginObject();
        text("cashSales", cash);
        text("cardSales", card);
        text("walletSales", walletOrBank);
        out.endObject();
        // As in shift, a closing amount that is missing reads as zero.
        out.key("cashDrawer").beginObject();
        text("openingCash", s.openingCash);
        text("closingCash", f.closingCash.value_or(0));
        text("expectedCash", f.expectedCash);
        out.endObject();
        accountSections(out, f, kLegacyAccounts);
        out.endObject().endObject();
        return;
    }
    case Dialect::Mixed: {
        // No wrapper here: the figures sit at the top level, with the shift and the account
        // sections beside them.
        out.beginObject()
            .moneyField("grossSales", t.subtotal)
            .moneyField("tax", t.gst)
            .moneyField("serviceCharges", t.service)
            .moneyField("discounts", t.discount)
            .moneyField("deliveryCharges", t.delivery)
            .moneyField("otherCharges", t.other)
            .moneyField("refunds", t.refunds)
            .field("transactions", t.salesCount + t.refundCount)
            .field("salesCount", t.salesCount)
            .field("refundCount", t.refundCount)
            .key("byPaymentMethod")
            .beginArray();
        for (const MethodTotal &m : f.methods) {
            out.beginObject();
            // A method without a name still sends its count and total, so those sales are not lost
            // from the list.
            if (!m.method.isEmpty())
                out.field("paymentMethod", words(m.method.toStdString()));
            out.field("count", m.count).moneyField("total", m.total).endObject();
        }
        out.endArray();
        out.key("shift").beginObject().moneyField("openingCash", s.openingCash);
        if (f.closingCash)
            out.moneyField("closingCash", *f.closingCash);
        out.moneyField("expectedCash", f.expectedCash).endObject();
        accountSections(out, f, kMixedAccounts);
        out.endObject();
        return;
    }
    }
}

void Spelling::expense(JsonOut &out, const Expense &e) const
{
    // The stored JSON goes in without being parsed, so it has to be one complete value or the
    // whole document breaks. An expense that has none gets no items key.
    const auto items = [&out, &e] {
        if (e.itemsJson)
            out.key("items").raw(std::string_view(e.itemsJson->constData(), size_t(e.itemsJson->size())));
    };
    // Row 7 reads exp_7, E7 or the plain number 7, depending on the generation.
    switch (m_dialect) {
    case Dialect::Current:
    case Dialect::Compact:
        out.beginObject()
            .field("id", "exp_" + std::to_string(e.id))
            .field("branchId", m_branch.id)
            .field("expense_by", e.expenseBy)
            .field("cashier_username", e.cashier)
            .field("created_at", isoMillisZ(e.createdMs))
            .moneyField("total_amount", e.amountCents);
        break;
    case Dialect::Legacy:
        out.beginObject()
            .field("_id", "E" + std::to_string(e.id))
            .field("expenseBy", e.expenseBy)
            .field("cashierUsername", e.cashier)
            .field("expenseCreatedAt", isoOffset(e.createdMs))
            .key("totalAmount");
        // The other generations send a zero amount as zero, so a reader of this form must accept
        // text that is not a number.
        if (e.amountCents == 0) // the cashier did not enter one
            out.value("n/a");
        else
            out.moneyText(e.amountCents);
        break;
    case Dialect::Mixed:
        out.beginObject().field("id", e.id);
        if (!quirk(e.id, 5, 0)) // the kiosk's quick pay-out does not ask who
            out.field("expense_by", e.expenseBy);
        out.field("cashierUsername", e.cashier)
            .field("createdAt", isoMillisZ(e.createdMs))
            .moneyField("total_amount", e.amountCents);
        break;
    }
    // Runs while the object is still open, which makes items the last member in each generation. A
    // new case above must leave the object open too.
    items();
    out.endObject();
}

} // namespace tarnvale::service
