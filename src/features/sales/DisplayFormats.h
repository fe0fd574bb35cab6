#pragma once

#include <QDateTime>
#include <QString>

namespace tarnvale::sales {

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

// How a payment status is shown. The failure words are tested before
// the success words, so "Incomplete" or "Not paid" is never taken for paid.
enum class PaymentTone {
    unpaid, // "unpaid", "not paid"
    failed, // "incomplete", "unsuccessful", "failed", "cancel…"
    paid, // "paid", "complete", "success"
    pending, // "pending", "partial"
    other,
};
// The tone of a payment label, by the first rule that applies to its
// lower-case form.
PaymentTone paymentTone(const QString &paymentLabel);
// The tone as QML reads it: "unpaid", "failed", "paid", "pending", "other".
QString paymentToneName(PaymentTone tone);

} // namespace tarnvale::sales
