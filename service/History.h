#pragma once

#include "Store.h"

#include <QDate>
#include <QStringList>

#include <vector>

namespace tarnvale::service {

// A small deterministic random source (splitmix64): the same seed gives the
// same history with any compiler and standard library.
class Dice {
public:
    explicit Dice(quint64 seed) : m_state(seed) { }
    quint64 next();
    // Uniform in [0, n).
    qint64 below(qint64 n) { return n <= 0 ? 0 : qint64(next() % quint64(n)); }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }
    // An index picked with the given weights.
    int weighted(const std::vector<double> &weights);

private:
    quint64 m_state;
};

enum class Trade { Restaurant, Kiosk, Bakery };

// How one branch's till trades: hours, volume, staff and the spelling its
// records are written in.
struct TillProfile {
    QString branchId;
    quint64 seed = 0;
    Trade trade = Trade::Restaurant;
    Dialect dialect = Dialect::Current;
    int opensAt = 8; // local hour
    int closesAt = 20; // local hour, exclusive
    double salesPerDay = 100;
    QStringList cashiers;
    QString manager;
    int shiftsPerDay = 1;
    std::vector<Product> catalogue; // most popular first
};

// Everything a till reports for one local calendar day.
struct DayPlan {
    std::vector<Sale> sales; // oldest first, refunds among them
    std::vector<Shift> shifts;
    std::vector<Expense> expenses;
};

// Writes the tills' history: each day is planned from the branch's seed and
// the date alone, so any stretch of time comes out the same whenever it is
// written, and a history can be caught up to the present at any time.
class History {
public:
    History(Store &store, std::vector<TillProfile> tills) : m_store(store), m_tills(std::move(tills)) { }

    // Writes every till's reports from its mark (or `firstDay`) up to `nowMs`,
    // or up to when the till went offline. Called again as time passes (the
    // live simulation), it adds each planned sale, refund, pay-out and shift
    // change as its time comes: the tills' own pace, hours and shifts.
    void catchUp(qint64 nowMs, QDate firstDay);

    static DayPlan planDay(const TillProfile &till, QDate day);
    // Every till is closed on Christmas Day and New Year's Day.
    static bool tradingDay(QDate day)
    {
        return !((day.month() == 12 && day.day() == 25) || (day.month() == 1 && day.day() == 1));
    }

    const std::vector<TillProfile> &tills() const { return m_tills; }

private:
    void catchUpTill(const TillProfile &till, qint64 untilMs, QDate firstDay);

    Store &m_store;
    std::vector<TillProfile> m_tills;
};

} // namespace tarnvale::service
