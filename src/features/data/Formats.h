#pragma once

#include <QDateTime>
#include <QString>

namespace tarnvale::data {

// The display formats every screen uses, all in the locale en_US.

// Thousands grouped with ",", exactly two decimals, "-" for negative
// values, no currency sign: 1234.5 → "1,234.50". Never "-0.00": a value
// that rounds to zero is "0.00". "--" for a value that is not finite.
QString moneyText(double amount);
// The same without grouping, for files ("1234.50", "-30.00").
QString plainMoneyText(double amount);
// "Mar 05, 2024" (local time).
QString dateText(const QDateTime &at);
// "03:07 PM", "12:00 AM" (local time).
QString timeText(const QDateTime &at);
// "2", "1.50": no decimals for a whole quantity, else two.
QString quantityText(double quantity);
// "1 item", "3 items", "0 items".
QString countText(qint64 count);
// A fraction as a percentage with one decimal: 0.671 → "67.1%", -0.035 →
// "-3.5%". "--" for a value that is not finite.
QString shareText(double fraction);

} // namespace tarnvale::data
