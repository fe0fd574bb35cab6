#pragma once

#include "features/sales/Sale.h"

#include <QString>

#include <vector>

namespace tarnvale::sales {

// The texts a sale's card and details sheet show, made once here so the
// screen and the export agree.

// "Refunded" for a refund, else the sale status as sent, else `fallback`
// (the card says "unknown", the details sheet "Unknown").
QString statusText(const Sale &sale, const QString &fallback);
// The normalised payment status, else "Unknown".
QString paymentLabel(const Sale &sale);
// "Latte x2 350.00, Muffin x1 120.00"; the count text when no lines were sent.
QString linesText(const Sale &sale);

// One amount of the details sheet's breakdown.
struct BreakdownRow {
    QString label;
    double amount;
};
// "Subtotal", "GST amount", "Service charges", "Discount amount",
// "Delivery charges", "Other charges", "Total refunds", in that order,
// each only when its amount is not 0.
std::vector<BreakdownRow> breakdownRows(const Sale &sale);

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
