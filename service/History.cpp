/*
 * Plans what a till sells, spends and counts on a given day, and writes the part of that plan
 * whose time has come. planDay seeds its Dice from the till's seed and the date, so a day can be
 * planned again with the same result. catchUp relies on this: it replans the days from a till's
 * history mark onward and adds only the sales and expenses after the mark. The helpers share the
 * day's one Dice, so an added, dropped or moved draw changes the rest of that day, including a day
 * already half written.
 */
#include "History.h"

#include "JsonOut.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace tarnvale::service {

namespace {

constexpr qint64 kMinute = 60 * 1000;
constexpr qint64 kHour = 60 * kMinute;

// Weights are relative: they spread a day's sales over its hours and do not change how many there
// are. The hour is the one a sale falls in, so 13 covers 13:00 to 13:59.
double hourWeight(Trade trade, int hour)
{
    switch (trade) {
    case Trade::Restaurant:
        if (hour >= 12 && hour <= 13)
            return 1.8;
        if (hour >= 18 && hour <= 20)
            return 1.6;
        if (hour == 11 || hour == 17 || hour == 14)
            return 0.85;
        // The later hours that reach this line are 15, 16 and those from 21 on.
        return hour < 11 ? 0.6 : 0.5;
    case Trade::Kiosk:
        return hour >= 6 && hour <= 9 ? 1.5 : hour >= 16 && hour <= 19 ? 1.2 : 0.9;
    case Trade::Bakery:
        if (hour <= 9)
            return 1.9;
        if (hour <= 11)
            return 1.1;
        return hour <= 13 ? 1.3 : 0.55;
    }
    return 1;
}

// Scales the number of sales in the day, unlike hourWeight.
double weekdayFactor(Trade trade, int dayOfWeek) // 1 = Monday
{
    static const double restaurant[] = {0.78, 0.82, 0.9, 1.0, 1.3, 1.45, 1.1};
    static const double kiosk[] = {1.1, 0.95, 0.95, 1.0, 1.2, 1.0, 1.1};
    static const double bakery[] = {0.85, 0.9, 0.9, 0.95, 1.1, 1.5, 0.9};
    // An invalid date has day 0 in Qt; the clamp reads it as Monday rather than indexing before
    // the array.
    const int i = std::clamp(dayOfWeek, 1, 7) - 1;
    return trade == Trade::Restaurant ? restaurant[i] : trade == Trade::Kiosk ? kiosk[i] : bakery[i];
}

double seasonFactor(Trade trade, QDate day)
{
    const double doy = day.dayOfYear();
    // Runs from 1 on day 196 to -1 half a year away, so a kiosk swings between 1.25 and 0.75 and a
    // restaurant between 1.16 and 0.84.
    const double summer = std::cos(2 * M_PI * (doy - 196) / 365.25); // peaks mid-July
    if (trade == Trade::Bakery) {
        // A bell around day 354, shortly before Christmas: full height there, about 0.37 of it
        // nine days to either side.
        const double christmas = std::exp(-std::pow((doy - 354) / 9.0, 2));
        return 1 + 0.06 * summer + 0.35 * christmas;
    }
    return 1 + (trade == Trade::Kiosk ? 0.25 : 0.16) * summer;
}

// A slow upward trend, tied to the date so that a day always plans the same.
double growth(QDate day)
{
    const double years = double(QDate(2024, 1, 1).daysTo(day)) / 365.25;
    // 0.85 at the start of 2024 and about 1.0 two years later. Earlier dates give negative years,
    // and the clamp stops the line at 0.6 and 1.3.
    return std::clamp(0.85 + 0.075 * years, 0.6, 1.3);
}

// The shop keeps local time; the zone's rules are read once.
qint64 localMs(QDate day, int hour)
{
    // Kept for the life of the process, so a later change of the system's zone is not noticed.
    // localDate must use the same zone, or catchUpTill would look for an event on the wrong day.
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return QDateTime(day, QTime(hour, 0), zone).toMSecsSinceEpoch();
}

QDate localDate(qint64 ms)
{
    static const QTimeZone zone = QTimeZone::systemTimeZone();
    return QDateTime::fromMSecsSinceEpoch(ms, zone).date();
}

qint64 percentOf(qint64 cents, double percent)
{
    // Halves round away from zero: 5 % of 450 is 22.5 and gives 23.
    return qint64(std::llround(double(cents) * percent / 100.0));
}

// How often each catalogue entry sells, the first most.
std::vector<double> popularityOf(const TillProfile &till)
{
    std::vector<double> popularity;
    // Falls with the rank: 1 for the first, about 0.59 for the second, 0.18 for the tenth. The
    // order of the catalogue is therefore part of the plan.
    for (size_t i = 0; i < till.catalogue.size(); ++i)
        popularity.push_back(1.0 / std::pow(double(i) + 1.0, 0.75));
    return popularity;
}

Sale makeSale(const TillProfile &till, const std::vector<double> &popularity, Dice &dice, qint64 at,
              const QString &cashier)
{
    Sale s;
    s.branchId = till.branchId;
    s.createdMs = at;
    s.cashier = cashier;
    s.saleStatus = QStringLiteral("completed");

    // One to three picks at a kiosk, one to six elsewhere. Picks of the same product are merged
    // below, so a sale may have fewer lines.
    const int lineCount = till.trade == Trade::Kiosk
        ? 1 + int(dice.below(3))
        : 1 + int(dice.below(2)) + int(dice.below(3)) + (dice.chance(0.15) ? 2 : 0);
    // The empty check matters: weighted returns -1 when it has no weights, which is no valid
    // index. Such a sale keeps no lines.
    for (int i = 0; i < lineCount && !till.catalogue.empty(); ++i) {
        const Product &p = till.catalogue[size_t(dice.weighted(popularity))];
        qint64 quantity = dice.chance(0.12) ? 2 : dice.chance(0.04) ? 3 : 1;
        // A quarter of bakery picks replace the quantity drawn above with 2 to 6.
        if (till.trade == Trade::Bakery && dice.chance(0.25))
            quantity = 2 + dice.below(5);
        // Matched by identifier alone, so products without one would share a line.
        const auto same = std::find_if(s.lines.begin(), s.lines.end(),
                                       [&p](const SaleLine &l) { return l.productId == p.id; });
        if (same != s.lines.end())
            same->quantity += quantity;
        else
            s.lines.push_back({p.id, quantity, p.priceCents, p.costCents});
    }
    for (const SaleLine &l : s.lines)
        s.subtotal += l.quantity * l.unitCents;

    const double kind = dice.unit();
    switch (till.trade) {
    case Trade::Restaurant:
        s.orderType = kind < 0.55 ? QStringLiteral("dine_in")
            : kind < 0.85         ? QStringLiteral("take_away")
                                  : QStringLiteral("delivery");
        break;
    case Trade::Kiosk:
        s.orderType = kind < 0.9 ? QStringLiteral("take_away") : QStringLiteral("dine_in");
        if (dice.chance(0.12))
            s.orderType.clear(); // older till screens did not ask
        break;
    case Trade::Bakery:
        s.orderType = kind < 0.8 ? QStringLiteral("take_away") : QStringLiteral("dine_in");
        break;
    }

    // About one sale in fourteen gets 5, 10 or 15 % off.
    if (dice.chance(0.07))
        s.discount = percentOf(s.subtotal, 5.0 * double(1 + dice.below(3)));
    // Tax and service are both taken from the discounted amount, and service is not taxed. A
    // dine-in subtotal of 2000 with 10 % off leaves 1800, plus 144 tax and 90 service: a total of
    // 2034.
    const qint64 net = s.subtotal - s.discount;
    s.gst = percentOf(net, 8);
    if (till.trade == Trade::Restaurant && s.orderType == QLatin1String("dine_in"))
        s.service = percentOf(net, 5);
    if (s.orderType == QLatin1String("delivery"))
        s.delivery = dice.chance(0.5) ? 250 : 350;
    if (till.trade == Trade::Bakery && s.orderType == QLatin1String("take_away") && dice.chance(0.15))
        s.other = 20; // a paper bag
    s.total = net + s.gst + s.service + s.delivery + s.other;

    const double method = dice.unit();
    s.paymentMethod = method < 0.35 ? QStringLiteral("cash")
        : method < 0.83             ? QStringLiteral("card")
        : method < 0.95             ? QStringLiteral("wallet")
                                    : QStringLiteral("bank_transfer");
    const double status = dice.unit();
    if (till.trade == Trade::Kiosk && dice.chance(0.03))
        s.paymentMethod.clear(); // the kiosk's old card reader does not always say
    // The shares are 94 % paid, 2.5 % partially paid, 2 % pending and 1.5 % unpaid. planDay
    // compares against the last two words when it adds up customer credit.
    s.paymentStatus = status < 0.94 ? QStringLiteral("paid")
        : status < 0.965            ? QStringLiteral("partially_paid")
        : status < 0.985            ? QStringLiteral("pending")
                                    : QStringLiteral("unpaid");
    return s;
}

// A refund is a record of its own with its own time and cashier; the sale it undoes is left
// untouched. Its amounts are positive, and the refund flag tells it from a sale.
Sale makeRefund(const Sale &sale, Dice &dice, qint64 at, const QString &cashier)
{
    Sale r;
    r.branchId = sale.branchId;
    r.createdMs = at;
    r.refund = true;
    r.cashier = cashier;
    r.paymentMethod = sale.paymentMethod;
    r.paymentStatus = QStringLiteral("refunded");
    r.orderType = sale.orderType;
    if (sale.lines.size() > 1 && dice.chance(0.3)) {
        const SaleLine &line = sale.lines[size_t(dice.below(qint64(sale.lines.size())))];
        r.lines = {line};
        // The line counts at its undiscounted price, so it can exceed what was paid. Lines of 7800
        // and 300 with 15 % off and 8 % tax total 7436; refunding the first gives 7436, not 7800.
        r.refunded = std::min(sale.total, line.quantity * line.unitCents);
        r.saleStatus = QStringLiteral("partially_refunded");
    } else {
        r.lines = sale.lines;
        r.refunded = sale.total;
        r.saleStatus = QStringLiteral("refunded");
    }
    r.total = r.refunded;
    return r;
}

// For a kind sold by halves, the price and the maximum are both per whole litre; Bought does the
// conversion.
struct ExpenseKind {
    const char *name;
    const char *category;
    qint64 unitCents;
    int maxQuantity;
    bool byHalves = false; // sold by the litre, in halves
};

const ExpenseKind kExpenseKinds[] = {
    {"Milk", "Supplies", 120, 12, true},
    {"Cleaning supplies", "Cleaning", 1850, 1},
    {"Fuel for generator", "Utilities", 4500, 1},
    {"Window cleaning", "Services", 2500, 1},
    {"Ice", "Supplies", 300, 5},
    {"Napkins", "Supplies", 450, 4},
    {"Bin bags", "Cleaning", 600, 2},
    {"Taxi for delivery", "Transport", 1200, 1},
    {"Light bulbs", "Repairs", 350, 4},
    {"Printer paper", "Office", 550, 2},
};

// What a till of the branch's generation writes under "items", and the
// amount. `shape`, in [0, 1), picks how the items are written.
Expense makeExpense(const TillProfile &till, Dice &dice, qint64 at, const QString &cashier, double shape)
{
    struct Bought {
        const ExpenseKind *kind;
        qint64 quantity; // in halves when the kind is sold so
        qint64 cents() const
        {
            // Multiplied before halving, so five halves of milk at 120 make exactly 300. An odd
            // price would lose half a cent on odd counts.
            return kind->byHalves ? quantity * kind->unitCents / 2 : quantity * kind->unitCents;
        }
        // The quantity as a JSON number: 2.5 for five halves.
        std::string number() const
        {
            if (!kind->byHalves)
                return std::to_string(quantity);
            // Five halves give 2.5, four give 2, and a single one 0.5.
            return std::to_string(quantity / 2) + (quantity % 2 ? ".5" : "");
        }
    };
    std::vector<Bought> bought;
    // Mostly one to three things; now and then a larger shop of up to six.
    const int count
        = dice.chance(0.12) ? 4 + int(dice.below(3)) : 1 + int(dice.below(2)) + (dice.chance(0.2) ? 1 : 0);
    for (int i = 0; i < count; ++i) {
        const ExpenseKind &kind = kExpenseKinds[dice.below(std::size(kExpenseKinds))];
        // Milk is drawn as 1 to 24 halves, which is half a litre to 12 litres.
        bought.push_back({&kind, 1 + dice.below(kind.byHalves ? 2 * kind.maxQuantity : kind.maxQuantity)});
    }
    Expense e;
    e.branchId = till.branchId;
    e.createdMs = at;
    e.cashier = cashier;
    e.expenseBy = dice.chance(0.6) ? till.manager : cashier;
    // Summed before the items are written because several shapes quote the amount; two shapes
    // below then replace it.
    for (const Bought &b : bought)
        e.amountCents += b.cents();

    JsonOut items;
    switch (till.dialect) {
    case Dialect::Current:
    case Dialect::Compact:
        if (shape < 0.7) {
            items.beginArray();
            for (const Bought &b : bought)
                items.beginObject()
                    .field("name", b.kind->name)
                    .key("quantity")
                    .raw(b.number())
                    .moneyField("price", b.kind->unitCents)
                    .endObject();
            items.endArray();
        } else if (shape < 0.85) {
            items.beginArray().beginObject().moneyField("amount", e.amountCents).endObject().endArray();
        } else if (shape < 0.95) {
            items.beginObject()
                .field("description", bought.front().kind->name)
                .moneyField("total", e.amountCents)
                .endObject();
        } else {
            items.null(); // nothing itemised
        }
        break;
    case Dialect::Legacy:
        if (shape < 0.6) {
            // The legacy till sends its list as text: the array is built on its own and then
            // written as one JSON string.
            JsonOut inner;
            inner.beginArray();
            for (const Bought &b : bought)
                inner.beginObject()
                    .field("item", b.kind->name)
                    .field("qty", b.number())
                    .key("amount")
                    .moneyText(b.cents())
                    .endObject();
            inner.endArray();
            // Keeps the bytes alive while the string_view below points at them.
            const QByteArray text = inner.take();
            items.value(std::string_view(text.constData(), size_t(text.size())));
        } else if (shape < 0.85) {
            QStringList names;
            for (const Bought &b : bought)
                names << QString::fromLatin1(b.kind->name);
            items.value(names.join(QStringLiteral(", ")));
            if (shape >= 0.8)
                e.amountCents = 0; // a note of what was bought, the amount not entered
        } else {
            items.value(shape < 0.93 ? "" : "   "); // nothing typed, or blanks
        }
        break;
    case Dialect::Mixed:
        if (shape < 0.4) {
            items.beginArray();
            for (const Bought &b : bought)
                items.value(b.kind->name);
            // The list ends with a null and an empty string, so a reader meets entries that name
            // nothing.
            items.null().value("").endArray();
        } else if (shape < 0.7) {
            const Bought &b = bought.front();
            // Only the first purchase is written in this shape, so the amount is cut down to it.
            // Five halves of milk become quantity 2.5 at a price of 120 cents, with an amount of
            // 300.
            e.amountCents = b.cents();
            items.beginObject()
                .field("title", b.kind->name)
                .key("qty")
                .raw(b.number())
                .moneyField("price", b.kind->unitCents)
                .endObject();
        } else if (shape < 0.88) {
            items.beginArray();
            for (const Bought &b : bought)
                items.beginObject()
                    .field("category", b.kind->category)
                    .key("amount")
                    .moneyText(b.cents())
                    .endObject();
            items.endArray();
        } else if (shape < 0.94) {
            items.value(qint64(bought.size())); // only how many receipts
        } else {
            // Leaves itemsJson unset, unlike the current till's explicit null, and keeps the
            // summed amount.
            return e; // no items key at all
        }
        break;
    }
    e.itemsJson = items.take();
    return e;
}

} // namespace

// The SplitMix64 generator: the state moves by a fixed odd step and the output is a scrambled copy
// of it, so neighbouring seeds still give unlike sequences. The unsigned arithmetic is meant to
// wrap.
quint64 Dice::next()
{
    quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Picks an index in proportion to its weight; the weights need not add up to 1. With 0.5, 0.35 and
// 0.15 and a draw of 0.6, the first leaves 0.1 and the second takes it below zero, so the result
// is 1.
int Dice::weighted(const std::vector<double> &weights)
{
    double sum = 0;
    for (double w : weights)
        sum += w;
    double pick = unit() * sum;
    for (size_t i = 0; i < weights.size(); ++i) {
        pick -= weights[i];
        if (pick < 0)
            return int(i);
    }
    // Reached when rounding leaves a remainder after the last weight, and for an empty list, where
    // it gives -1.
    return int(weights.size()) - 1;
}

DayPlan History::planDay(const TillProfile &till, QDate day)
{
    DayPlan plan;
    if (!tradingDay(day))
        return plan;
    // Mixing the date into the seed makes days independent of one another, so one can be planned
    // without those before it.
    Dice dice(till.seed ^ (quint64(day.toJulianDay()) * 0xD1B54A32D192ED03ull));
    const int opens = till.opensAt;
    // The bakery shuts at 14:00 on Sundays.
    const int closes = till.trade == Trade::Bakery && day.dayOfWeek() == 7 ? 14 : till.closesAt;

    // Shifts: one a day, or split at 15:00.
    const int shifts = till.shiftsPerDay == 2 && closes > 16 ? 2 : 1;
    // The till opens a quarter hour before trading and closes twenty minutes after it. Quay
    // Street, trading 7 to 22, has shifts from 06:45 to 15:00 and from 15:00 to 22:20.
    const qint64 firstOpen = localMs(day, opens) - 15 * kMinute;
    const qint64 lastClose = localMs(day, closes) + 20 * kMinute;
    for (int k = 0; k < shifts; ++k) {
        Shift s;
        s.branchId = till.branchId;
        s.openedMs = k == 0 ? firstOpen : localMs(day, 15);
        s.closedMs = k == shifts - 1 ? lastClose : localMs(day, 15);
        // Cashiers take turns by date, so whoever has a day's second shift has the first one on
        // the next date. The list must not be empty.
        s.cashier = till.cashiers.at(int((day.toJulianDay() + k) % till.cashiers.size()));
        s.openingCash = till.trade == Trade::Restaurant ? 25000 : 15000;
        // Three shifts in four balance; the others are 50 to 1250 cents over or short, in steps of
        // 50.
        s.cashVariance = dice.chance(0.75) ? 0 : (dice.chance(0.5) ? -1 : 1) * 50 * (1 + dice.below(25));
        s.customersOpening = 50000 + dice.below(200000);
        s.customersPayment = dice.chance(0.3) ? 1000 * (1 + dice.below(20)) : 0;
        s.customersDebit = dice.chance(0.1) ? 500 * (1 + dice.below(6)) : 0;
        s.suppliersOpening = 300000 + dice.below(900000);
        s.suppliersPurchase = dice.chance(0.25) ? 10000 * (3 + dice.below(15)) : 0;
        s.suppliersPayment = dice.chance(0.2) ? 10000 * (2 + dice.below(8)) : 0;
        s.suppliersReturns = dice.chance(0.05) ? 1000 * (1 + dice.below(10)) : 0;
        if (day.dayOfWeek() == 5 && k == shifts - 1) { // wages are paid on Fridays
            s.wagesCount = till.cashiers.size();
            s.wagesPaid = s.wagesCount * (45000 + dice.below(4) * 2500);
        } else if (dice.chance(0.1)) {
            s.wagesCount = 1;
            s.wagesPaid = 2000 + 500 * dice.below(7);
        }
        plan.shifts.push_back(s);
    }
    // A shift ends just before its closing time, so 15:00 sharp belongs to the second one. Planned
    // shifts have a closing time; it is removed only in catchUpTill's copies.
    const auto cashierAt = [&plan](qint64 at) {
        for (const Shift &s : plan.shifts)
            if (at < *s.closedMs)
                return s.cashier;
        return plan.shifts.back().cashier;
    };

    std::vector<double> hours(size_t(closes - opens));
    for (int h = opens; h < closes; ++h)
        hours[size_t(h - opens)] = hourWeight(till.trade, h);
    // One entry more than there are hours, so that the last hour has an end too. Real clock times
    // are used because an hour's bounds shift with daylight saving.
    std::vector<qint64> hourStart;
    for (int h = opens; h <= closes; ++h)
        hourStart.push_back(localMs(day, h));

    // A Monday at Quay Street starts from 130 times 0.78, about 101 sales, before season, growth
    // and a random tenth either way.
    const double expected = till.salesPerDay * weekdayFactor(till.trade, day.dayOfWeek())
        * seasonFactor(till.trade, day) * growth(day) * (0.9 + 0.2 * dice.unit());
    std::vector<qint64> times(size_t(std::llround(expected)));
    for (qint64 &t : times) {
        const size_t h = size_t(dice.weighted(hours));
        t = hourStart[h] + dice.below(hourStart[h + 1] - hourStart[h]);
    }
    // Sorted before any sale is made, so that sales are drawn and stored in the order they happen.
    std::sort(times.begin(), times.end());

    // Collected apart because adding to plan.sales inside the loop could move the sale that is
    // still being read by reference.
    std::vector<Sale> refunds;
    const std::vector<double> popularity = popularityOf(till);
    for (qint64 t : times) {
        plan.sales.push_back(makeSale(till, popularity, dice, t, cashierAt(t)));
        const Sale &sale = plan.sales.back();
        // Money still owed is added to the customer credit of the shift running at that moment; a
        // partially paid sale adds nothing.
        if (sale.paymentStatus == QLatin1String("unpaid") || sale.paymentStatus == QLatin1String("pending")) {
            for (Shift &s : plan.shifts)
                if (t >= s.openedMs && t < *s.closedMs)
                    s.customersCredit += sale.total;
        }
        if (dice.chance(0.02)) {
            // 5 to 89 minutes after the sale, so the refund may fall in the next shift and carry
            // its cashier. One that would come at closing time or later is dropped.
            const qint64 at = t + (5 + dice.below(85)) * kMinute;
            if (at < hourStart.back())
                refunds.push_back(makeRefund(sale, dice, at, cashierAt(at)));
        }
    }
    for (Sale &r : refunds)
        plan.sales.push_back(std::move(r));
    // Stable, so a refund in the same millisecond as a sale stays behind it.
    std::stable_sort(plan.sales.begin(), plan.sales.end(),
                     [](const Sale &a, const Sale &b) { return a.createdMs < b.createdMs; });

    // At least one pay-out a day; the first one's items are written in each
    // of the till's ways in turn over twenty days, the others at random.
    const int expenseCount = 1 + dice.weighted({0.5, 0.35, 0.15});
    for (int i = 0; i < expenseCount; ++i) {
        const qint64 at = hourStart.front() + dice.below(hourStart.back() - hourStart.front());
        // The date alone picks the first shape: remainder 0 gives 0.025, 16 gives 0.825 and 19
        // gives 0.975. Steps of 0.05 reach even the narrowest range in makeExpense.
        const double shape = i == 0 ? (double(day.toJulianDay() % 20) + 0.5) / 20.0 : dice.unit();
        plan.expenses.push_back(makeExpense(till, dice, at, cashierAt(at), shape));
    }
    std::sort(plan.expenses.begin(), plan.expenses.end(),
              [](const Expense &a, const Expense &b) { return a.createdMs < b.createdMs; });
    return plan;
}

void History::catchUp(qint64 nowMs, QDate firstDay)
{
    Database::Transaction transaction(m_store.db());
    for (const TillProfile &till : m_tills) {
        const auto branch = m_store.branch(till.branchId);
        if (!branch)
            continue;
        const bool offline = branch->status == QLatin1String("offline");
        // An offline till stops at its last contact. One that is online trades up to now, however
        // old its last contact is.
        catchUpTill(till, offline ? std::min(nowMs, branch->lastSeenMs) : nowMs, firstDay);
    }
}

void History::catchUpTill(const TillProfile &till, qint64 untilMs, QDate firstDay)
{
    // Everything up to and including the mark has been written. A till without one starts a
    // millisecond before the first day's midnight, so an event at midnight itself still counts.
    const qint64 mark = m_store.historyMark(till.branchId).value_or(localMs(firstDay, 0) - 1);
    if (untilMs <= mark)
        return;
    const QDate last = localDate(untilMs);
    // Begins with the mark's own day, which may be half written. With a mark at 12:00 and untilMs
    // at 12:05, a sale at exactly 12:05 is added now and skipped next time.
    for (QDate day = localDate(mark); day <= last; day = day.addDays(1)) {
        const DayPlan plan = planDay(till, day);
        for (const Sale &s : plan.sales)
            if (s.createdMs > mark && s.createdMs <= untilMs)
                m_store.addSale(s);
        for (const Expense &e : plan.expenses)
            if (e.createdMs > mark && e.createdMs <= untilMs)
                m_store.addExpense(e);
        // Shifts are not filtered by the mark: one stored as running must be put again to receive
        // its closing time. The loop copies each shift because that time may be removed.
        for (Shift s : plan.shifts) {
            if (s.openedMs > untilMs)
                continue;
            if (*s.closedMs > untilMs)
                s.closedMs.reset(); // still running
            m_store.putShift(s);
        }
    }
    // Set after the rows and inside catchUp's transaction, so the mark moves together with the
    // history it stands for.
    m_store.setHistoryMark(till.branchId, untilMs);
}

} // namespace tarnvale::service
