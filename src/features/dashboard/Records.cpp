/*
 * Reads the analytics service's JSON answers into summaries and products, and does the arithmetic
 * on them. Reading is strict about shape and lenient about amounts: a wrong container, text field
 * or sales count throws ReadError, while a missing or unusable amount becomes 0. The combining
 * functions work on records already read, adding summaries field by field and joining the same
 * product from several branches before ranking by revenue.
 */
#include "features/dashboard/Records.h"

#include "api/JsonRead.h"

#include <QHash>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tarnvale::dashboard {

namespace read = api::read;
using api::JsonValue;
using api::ReadError;

namespace {

// Only a holdable JSON number counts; a numeric string is not read.
double number(const JsonValue &value)
{
    return value.isNumber() && read::holdableAmount(value.toDouble()) ? value.toDouble() : 0;
}

const JsonValue &requireObject(const JsonValue &value, const char *what)
{
    if (!value.isObject())
        throw ReadError(std::string(what) + " is not an object");
    return value;
}

// A text field: missing or null gives nothing; anything but text fails.
std::optional<QString> optionalText(const JsonValue &value, const char *what)
{
    if (value.isMissing())
        return std::nullopt;
    if (!value.isString())
        throw ReadError(std::string(what) + " is not text");
    return value.toString();
}

// a + b, or the end of the range it would pass: a count the service sent
// may lie anywhere in it, and overflowing is undefined.
qint64 addedCount(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // A sum can only overflow when both numbers have the same sign, so the sign of b alone tells
    // which end was passed.
    if (qAddOverflow(a, b, &sum))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return sum;
}

} // namespace

SalesSummary readSalesSummary(const JsonValue &body)
{
    requireObject(body, "the summary answer");
    const JsonValue data = body["data"];
    // Each level is checked before its fields are read, so the error names the outermost part that
    // is wrong.
    requireObject(data, "the summary's data");
    const JsonValue financials = data["financials"];
    const JsonValue stats = data["stats"];
    requireObject(financials, "the summary's financials");
    requireObject(stats, "the summary's stats");

    SalesSummary s;
    s.subtotal = number(read::first(financials, {"subtotal"}));
    s.gstAmount = number(read::first(financials, {"gst_amount"}));
    // The service charge is accepted under either of two keys; the other amounts have one each.
    s.serviceCharges = number(read::first(financials, {"service_charge", "service_charges"}));
    s.discountAmount = number(read::first(financials, {"discount_amount"}));
    s.deliveryCharges = number(read::first(financials, {"delivery_charges"}));
    s.otherCharges = number(read::first(financials, {"other_charges"}));
    s.totalRefund = number(read::first(financials, {"total_refund"}));

    const JsonValue count = read::first(stats, {"sales_count"});
    // Integers are taken as they are, since a double cannot hold every whole number above 2^53.
    if (count.isInteger()) {
        s.salesCount = count.toInteger();
    } else if (count.isReal()) {
        // A count sent as 12.0 or 12.9 becomes 12.
        const double d = std::trunc(count.toDouble());
        // The limit lies just under the qint64 maximum of about 9.22e18, because converting a
        // larger double is undefined. The negated comparison also refuses NaN.
        if (!(std::abs(d) < 9.2e18))
            throw ReadError("the summary's sales_count is out of range");
        s.salesCount = qint64(d);
    } else if (!count.isMissing()) {
        // Only a value that is present but not a number fails; a missing count leaves the record's
        // default.
        throw ReadError("the summary's sales_count is not a number");
    }
    return s;
}

std::vector<TopProduct> readTopProducts(const JsonValue &body, size_t most)
{
    requireObject(body, "the top-products answer");
    const JsonValue data = body["data"];
    requireObject(data, "the top-products data");
    const JsonValue products = read::first(data, {"products"});
    std::vector<TopProduct> out;
    // No product list means no products, not a failure; a value that is present but not a list
    // throws.
    if (products.isMissing())
        return out;
    if (!products.isArray())
        throw ReadError("the top products are not a list");
    for (const JsonValue &item : products.items(most)) { // more than were asked for are not read
        // One malformed entry fails the whole answer instead of being skipped.
        requireObject(item, "a top product");
        TopProduct p;
        p.id = optionalText(read::first(item, {"_id", "id"}), "a top product's id").value_or(QString());
        // Assigned only when a name was sent, so that otherwise the name TopProduct starts with
        // remains. A name sent as empty text does replace it.
        if (std::optional<QString> name = optionalText(read::first(item, {"name"}), "a top product's name"))
            p.name = *name;
        p.quantity = number(read::first(item, {"quantity"}));
        p.revenue = number(read::first(item, {"revenue"}));
        p.cost = number(read::first(item, {"cost"}));
        p.profit = number(read::first(item, {"profit"}));
        out.push_back(std::move(p));
    }
    return out;
}

double netTotal(const SalesSummary &s)
{
    // Discounts and refunds are expected as positive amounts, since they are subtracted here. A
    // subtotal of 1000 with gstAmount 180, discount 100, refund 50 and no charges gives 1030.
    return s.subtotal + s.gstAmount + s.serviceCharges + s.deliveryCharges + s.otherCharges - s.discountAmount
        - s.totalRefund;
}

SalesSummary sumSummaries(const std::vector<SalesSummary> &summaries)
{
    SalesSummary sum;
    for (const SalesSummary &s : summaries) {
        sum.subtotal += s.subtotal;
        sum.gstAmount += s.gstAmount;
        sum.serviceCharges += s.serviceCharges;
        sum.discountAmount += s.discountAmount;
        sum.deliveryCharges += s.deliveryCharges;
        sum.otherCharges += s.otherCharges;
        sum.totalRefund += s.totalRefund;
        // The count alone needs the bounded addition: the amounts are doubles, for which overflow
        // does not wrap.
        sum.salesCount = addedCount(sum.salesCount, s.salesCount);
    }
    return sum;
}

std::vector<TopProduct> mergeTopProducts(const std::vector<TopProduct> &products, int keep)
{
    // Products without an identifier are told apart by name, so that two
    // different unnamed-by-id products never become one.
    std::vector<TopProduct> kept;
    QHash<QString, size_t> byId;
    QHash<QString, size_t> byName;
    for (const TopProduct &p : products) {
        // Separate indexes keep an identifier that happens to equal another product's name from
        // joining the two.
        QHash<QString, size_t> &index = p.id.isEmpty() ? byName : byId;
        const QString &key = p.id.isEmpty() ? p.name : p.id;
        const auto found = index.constFind(key);
        if (found == index.constEnd()) {
            // Stores the position the product is about to get. Positions stay right when the
            // vector grows and moves its elements, where pointers would not.
            index.insert(key, kept.size());
            kept.push_back(p);
            continue;
        }
        // Only the figures are added; the identifier and name of the first entry stay. Revenue of
        // 300 in one branch and 200 in another makes 500, which then ranks above a product with
        // 400.
        TopProduct &k = kept[*found];
        k.quantity += p.quantity;
        k.revenue += p.revenue;
        k.cost += p.cost;
        k.profit += p.profit;
    }
    // Sorting has to wait until all entries are joined, because the rank depends on the summed
    // revenue. The stable sort leaves equal revenues in the order first met.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const TopProduct &a, const TopProduct &b) { return a.revenue > b.revenue; });
    // Cut only after sorting, so the products dropped are the lowest ranked. A negative keep
    // counts as 0 and gives an empty list.
    if (kept.size() > size_t(std::max(keep, 0)))
        kept.resize(size_t(std::max(keep, 0)));
    return kept;
}

} // namespace tarnvale::dashboard
