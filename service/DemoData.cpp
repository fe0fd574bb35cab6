/*
 * Builds a repeatable set of demo owners, companies, catalogues and branch tills, and says how
 * those tills trade and when they make contact. seed writes the rows once, tills reads the
 * catalogues back into the profiles that History plans from, and heartbeat moves the last-contact
 * times on. The three are tied together by the identifier strings written here, so a renamed
 * branch or company must be changed in each of them. seed has to run before tills, or the profiles
 * come back without products.
 */
#include "DemoData.h"

#include "Api.h"

#include <QDateTime>

namespace tarnvale::service {

namespace {

// An entry's place in its array decides its product number and its cost, so inserting one in the
// middle gives those after it new numbers and costs.
struct Item {
    const char *name; // "": the till's catalogue lost it
    qint64 priceCents;
    bool keyed = false; // an amount keyed at the till: no product identifier
};

// Most popular first.
const Item kHarbourMenu[] = {
    {"Flat White", 450},
    {"Cappuccino", 450},
    {"Fish & Chips", 1650},
    {"Caesar Salad", 1200},
    {"Club Sandwich", 1150},
    {"", 1350},
    {"Iced Latte", 520},
    {"Margherita Pizza", 1400},
    {"Beef Burger", 1550},
    {"Espresso", 320},
    {"Fresh Orange Juice", 480},
    {"Chicken Wrap", 1050},
    {"Tomato Soup", 850},
    {"Seafood Chowder", 1450},
    {"Grilled Salmon", 2200},
    {"Avocado Toast", 1100},
    {"Pancake Stack", 1050},
    {"Sparkling Water", 300},
    {"Lemonade", 420},
    {"Chocolate Brownie", 550},
    {"Cheesecake", 650},
    {"Greek Salad", 1150},
    {"Mushroom Risotto", 1600},
    {"Steak Frites", 2600},
    {"Kids Pasta", 800},
    {"Garlic Bread", 550},
    {"Sweet Potato Fries", 600},
    {"Hot Chocolate", 480},
    {"English Breakfast Tea", 350},
    {"Prawn Cocktail", 1250},
    {"Sticky Toffee Pudding", 700},
};

const Item kBakeryShelf[] = {
    {"Sourdough Loaf", 550},
    {"Croissant", 280},
    {"Pain au Chocolat", 320},
    {"Open price item", 450, true},
    {"Flat White", 420},
    {"Cinnamon Bun", 350},
    {"Baguette", 300},
    {"Sausage Roll", 380},
    {"Almond Croissant", 380},
    {"Wholemeal Loaf", 480},
    {"Cheese Scone", 300},
    {"Carrot Cake Slice", 420},
    {"Cappuccino", 420},
    {"Rye Bread", 520},
    {"Blueberry Muffin", 320},
    {"Ham & Cheese Toastie", 650},
    {"Brioche", 450},
    {"Focaccia", 480},
    {"Lemon Tart", 400},
    {"Chocolate Eclair", 380},
    {"Seeded Rolls (6)", 360},
    {"Apple Turnover", 340},
    {"Quiche Slice", 550},
    {"Tea", 280},
    {"Bagel", 250},
    {"Victoria Sponge Slice", 420},
    {"Hot Chocolate", 400},
    {"Fruit Loaf", 500},
    {"Doughnut", 220},
    {"Pretzel", 260},
    {"Orange Juice", 350},
};

// The cost share climbs by 7 points per entry and wraps at 15. The first Harbour item, 450 cents,
// costs 28 %, or 126; the second 35 %, or 157 with the half cent dropped; the third, at 1650, 42
// %, or 693.
template <size_t N>
void addCatalogue(Store &store, const QString &companyId, const char *prefix, const Item (&items)[N])
{
    for (size_t i = 0; i < N; ++i) {
        const qint64 price = items[i].priceCents;
        // Cost between 28 % and 42 % of the price, fixed per product.
        const qint64 cost = price * qint64(28 + (i * 7) % 15) / 100;
        // A keyed item gets a null identifier but still uses up its number: the bakery's fourth
        // entry has none, and the fifth is nb_05.
        const QString id = items[i].keyed
            ? QString()
            : QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i + 1, 2, 10, QLatin1Char('0'));
        store.addProduct({id, companyId, QString::fromUtf8(items[i].name), price, cost});
    }
}

} // namespace

QString DemoData::password()
{
    const QString fromEnvironment = qEnvironmentVariable("TARNVALE_DEMO_PASSWORD");
    // A variable that is set but empty counts as unset.
    return fromEnvironment.isEmpty() ? QStringLiteral("tarnvale-demo") : fromEnvironment;
}

void DemoData::seed(Store &store, const Accounts &accounts, qint64 nowMs, int fleet)
{
    // The demo owner's row is the mark that seeding was done. A later call with another fleet size
    // therefore changes nothing.
    if (store.ownerByEmail(kOwnerEmail))
        return;
    // Held until the function returns, so the rows below are written inside one transaction.
    Database::Transaction transaction(store.db());
    // Only the join codes draw from these dice, in the order the companies are added. The fleet
    // draws last, so asking for one leaves the other companies' codes as they were.
    Dice dice(20261216);
    // Captured by reference, so that each code carries on the sequence instead of starting it
    // again.
    const auto uniform = [&dice](quint32 n) { return quint32(dice.below(n)); };

    // Both owners share one password but are hashed separately, so the salts make the stored
    // hashes differ.
    store.addOwner({QStringLiteral("own_demo"), kOwnerEmail, QStringLiteral("Avery Quinn"),
                    QStringLiteral("owner"), accounts.hashPassword(password())});
    store.addOwner({QStringLiteral("own_other"), kOtherEmail, QStringLiteral("Other Owner"), QString(),
                    accounts.hashPassword(password())});

    store.addCompany({QStringLiteral("cmp_harbour"), QStringLiteral("own_demo"),
                      QStringLiteral("Harbour Foods"), Api::newJoinCode(uniform)});
    store.addCompany({QStringLiteral("cmp_northside"), QStringLiteral("own_demo"),
                      QStringLiteral("Northside Bakery"), Api::newJoinCode(uniform)});
    store.addCompany({QStringLiteral("cmp_other"), QStringLiteral("own_other"),
                      QStringLiteral("Elsewhere Ltd"), Api::newJoinCode(uniform)});
    // Created before companies had join codes; no till has joined it.
    store.addCompany({QStringLiteral("cmp_events"), QStringLiteral("own_demo"),
                      QStringLiteral("Harbour Events"), QString()});
    addCatalogue(store, QStringLiteral("cmp_harbour"), "hf_", kHarbourMenu);
    addCatalogue(store, QStringLiteral("cmp_northside"), "nb_", kBakeryShelf);
    // The Harbour menu serves several companies; the prefix is what keeps their product
    // identifiers apart.
    addCatalogue(store, QStringLiteral("cmp_other"), "el_", kHarbourMenu);

    // The airport till lost its connection three days ago, mid-afternoon,
    // in the middle of a shift: on a day it traded, so a day or more
    // earlier when three days ago it was closed.
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs);
    QDate lostOn = now.date().addDays(-3);
    while (!History::tradingDay(lostOn))
        lostOn = lostOn.addDays(-1);
    // Local time, like the planned days. The kiosk's single shift closes after 14:37, so History
    // leaves that shift open.
    const qint64 lostAt = QDateTime(lostOn, QTime(14, 37, 12)).toMSecsSinceEpoch();
    store.addBranch({QStringLiteral("br_quay"), QStringLiteral("cmp_harbour"), QStringLiteral("Quay Street"),
                     QStringLiteral("DT-1001"), QStringLiteral("online"), nowMs, Dialect::Current});
    store.addBranch({QStringLiteral("br_market"), QStringLiteral("cmp_harbour"),
                     QStringLiteral("Market Hall"), QStringLiteral("40213"), QStringLiteral("online"), nowMs,
                     Dialect::Legacy});
    // The status and the last contact work together: History::catchUp ends an offline till's
    // trading at its last contact, here lostAt.
    store.addBranch({QStringLiteral("br_airport"), QStringLiteral("cmp_harbour"),
                     QStringLiteral("Airport Kiosk"), QStringLiteral("DT-1003"), QStringLiteral("offline"),
                     lostAt, Dialect::Mixed});
    // Last heard 20 minutes ago against a half-hourly heartbeat, so its first new contact is due
    // about ten minutes after seeding.
    store.addBranch({QStringLiteral("br_bakery"), QStringLiteral("cmp_northside"),
                     QStringLiteral("Main Street"), QStringLiteral("DT-2001"), QStringLiteral("online"),
                     nowMs - 20 * 60 * 1000, Dialect::Compact});
    // A cart whose till clock runs two hours ahead, and a till that has
    // joined but never reported; neither has a trading history.
    store.addBranch({QStringLiteral("br_cart"), QStringLiteral("cmp_northside"),
                     QStringLiteral("Station Cart"), QStringLiteral("DT-2002"), QStringLiteral("online"),
                     nowMs + kCartClockAheadMs, Dialect::Current});
    // No status and a last contact of 0 mark a till that never reported; heartbeatAt returns
    // nothing for it, so the heartbeat leaves both alone.
    store.addBranch({QStringLiteral("br_river"), QStringLiteral("cmp_northside"), QStringLiteral("Riverside"),
                     QStringLiteral("DT-2003"), QString(), 0, Dialect::Compact});
    store.addBranch({QStringLiteral("br_other"), QStringLiteral("cmp_other"), QStringLiteral("Elsewhere"),
                     QStringLiteral("DT-9001"), QStringLiteral("online"), nowMs, Dialect::Current});

    if (fleet > 0) {
        store.addCompany({QStringLiteral("cmp_fleet"), QStringLiteral("own_demo"),
                          QStringLiteral("Harbour Fleet"), Api::newJoinCode(uniform)});
        addCatalogue(store, QStringLiteral("cmp_fleet"), "fl_", kHarbourMenu);
        // Larger requests are cut to kMaxFleet, 500, which fits the three padded digits: till 7
        // becomes br_fleet_007, and text order equals number order.
        for (int i = 1; i <= std::min(fleet, kMaxFleet); ++i) {
            const QString n = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            store.addBranch({QStringLiteral("br_fleet_") + n, QStringLiteral("cmp_fleet"),
                             QStringLiteral("Fleet Kiosk ") + n, QStringLiteral("FL-") + n,
                             QStringLiteral("online"), nowMs, Dialect::Current});
        }
    }
}

// A till's dialect here must match the one its branch was seeded with: this one shapes the items
// of its expenses, while the branch's own decides how answers are spelled. Branches without a
// profile, such as the station cart, get no trading history.
std::vector<TillProfile> DemoData::tills(Store &store)
{
    // The catalogue is read from the store at the time of the call, so a profile does not follow
    // later changes to the products.
    const auto till = [&store](const char *branch, const char *company, quint64 seed, Trade trade,
                               Dialect dialect, int opens, int closes, double perDay, QStringList cashiers,
                               const char *manager, int shifts) {
        return TillProfile{QString::fromLatin1(branch),
                           seed,
                           trade,
                           dialect,
                           opens,
                           closes,
                           perDay,
                           std::move(cashiers),
                           QString::fromLatin1(manager),
                           shifts,
                           store.productsOf(QString::fromLatin1(company))};
    };
    std::vector<TillProfile> all{
        till("br_quay", "cmp_harbour", 11, Trade::Restaurant, Dialect::Current, 7, 22, 130,
             {"Maya Patel", "Tom Becker", "Lena Ortiz", "Sam Okafor"}, "Avery Quinn", 2),
        till("br_market", "cmp_harbour", 12, Trade::Restaurant, Dialect::Legacy, 8, 20, 100,
             {"jordan.k", "priya.s", "li.wei"}, "Dana Holt", 1),
        till("br_airport", "cmp_harbour", 13, Trade::Kiosk, Dialect::Mixed, 5, 23, 75,
             {"Noah", "Ava", "Ethan"}, "Ops Desk", 1),
        till("br_bakery", "cmp_northside", 14, Trade::Bakery, Dialect::Compact, 7, 18, 120,
             {"Grace Kim", "Oliver Hughes", "Ruth Mensah"}, "Avery Quinn", 1),
    };
    // Raised before use, so the fleet's seeds run from 101, clear of 11 to 14 above. A till's seed
    // follows its place in the store's list, and with it the days it plans.
    quint64 seed = 100;
    for (const Branch &b : store.branchesOf(QStringLiteral("cmp_fleet"))) {
        // The helper takes plain literals, so the identifier is left blank here and filled in from
        // the branch below.
        TillProfile t = till("", "cmp_fleet", ++seed, Trade::Kiosk, Dialect::Current, 6, 22, 60,
                             {"Kai", "Rosa", "Imre"}, "Fleet Desk", 2);
        t.branchId = b.id;
        all.push_back(std::move(t));
    }
    return all;
}

// Returns the time to record, which need not be nowMs; an empty result leaves the stored last
// contact as it is. Only the half-hourly till looks at lastSeenMs.
std::optional<qint64> DemoData::heartbeatAt(const QString &branchId, qint64 lastSeenMs, qint64 nowMs)
{
    constexpr qint64 minute = 60 * 1000;
    if (branchId == QLatin1String("br_quay") || branchId.startsWith(QLatin1String("br_fleet_")))
        return nowMs;
    if (branchId == QLatin1String("br_market")) {
        // A flaky line: silent from minute 20 to 34 of every hour, so the
        // till shows offline for the last four of them.
        const int m = QDateTime::fromMSecsSinceEpoch(nowMs).time().minute();
        // Minute 20 is silent and minute 34 speaks again, by the local clock.
        return m >= 20 && m < 34 ? std::nullopt : std::optional(nowMs);
    }
    // Counted from the last recorded contact, not from the clock's half hours: a tick that comes
    // after 31 minutes starts the next 30 from there.
    if (branchId == QLatin1String("br_bakery")) // an old build: once every half hour
        return nowMs - lastSeenMs >= 30 * minute ? std::optional(nowMs) : std::nullopt;
    if (branchId == QLatin1String("br_cart"))
        return nowMs + kCartClockAheadMs;
    return std::nullopt; // the airport till is gone; Riverside never reported
}

void DemoData::heartbeat(Store &store, qint64 nowMs,
                         const std::function<bool(const QString &branchId)> &silent)
{
    // The second owner's company is not in this list, so its branch keeps the contact time it was
    // seeded with.
    for (const char *company : {"cmp_harbour", "cmp_northside", "cmp_fleet"})
        for (const Branch &b : store.branchesOf(QString::fromLatin1(company)))
            if (silent && silent(b.id))
                continue; // its line is down
            else if (const auto at = heartbeatAt(b.id, b.lastSeenMs, nowMs))
                store.touchBranch(b.id, *at);
}

} // namespace tarnvale::service
