/*
 * Turns one sale into the strings, breakdown amounts and payment tone that are shown for it. The
 * functions keep no state and only read the sale. Payment status goes through them in steps:
 * paymentLabel gives the text, paymentTone sorts such a text by the words in it, and
 * paymentToneName turns the tone into a string.
 */
#include "features/sales/SaleTexts.h"

#include "features/data/Formats.h"

#include <QStringList>

namespace tarnvale::sales {

QString statusText(const Sale &sale, const QString &fallback)
{
    // Tested first, so a refund reads "Refunded" whatever status was sent with it.
    if (isRefund(sale))
        return QStringLiteral("Refunded");
    return sale.saleStatus().value_or(fallback);
}

QString paymentLabel(const Sale &sale)
{
    return normalizeLabel(sale.paymentStatus()).value_or(QStringLiteral("Unknown"));
}

QString linesText(const Sale &sale)
{
    if (sale.items.empty())
        return data::countText(sale.itemsCount);
    QStringList lines;
    lines.reserve(qsizetype(sale.items.size()));
    // The name is dereferenced without a check, so each item must have one set by now.
    for (const SaleItem &item : sale.items)
        lines.append(*item.name + QStringLiteral(" x") + data::quantityText(item.quantity) + QLatin1Char(' ')
                     + data::moneyText(item.unitPrice));
    return lines.join(QStringLiteral(", "));
}

std::vector<BreakdownRow> breakdownRows(const Sale &sale)
{
    const BreakdownRow all[] = {
        {QStringLiteral("Subtotal"), sale.subtotal()},
        {QStringLiteral("GST amount"), sale.gstAmount()},
        {QStringLiteral("Service charges"), sale.serviceCharge()},
        {QStringLiteral("Discount amount"), sale.discountAmount()},
        {QStringLiteral("Delivery charges"), sale.deliveryCharges()},
        {QStringLiteral("Other charges"), sale.otherCharges()},
        {QStringLiteral("Total refunds"), sale.totalRefund()},
    };
    std::vector<BreakdownRow> rows;
    // Compared with exact zero, so a negative amount keeps its row.
    for (const BreakdownRow &row : all)
        if (row.amount != 0)
            rows.push_back(row);
    return rows;
}

PaymentTone paymentTone(const QString &paymentLabel)
{
    const QString t = paymentLabel.toLower();
    const auto has = [&t](std::initializer_list<const char *> words) {
        return std::any_of(words.begin(), words.end(),
                           [&t](const char *w) { return t.contains(QLatin1String(w)); });
    };
    // These are substring tests, so their order decides: "unpaid" contains "paid" and
    // "unsuccessful" contains "success", and both would come out as paid if that test ran first.
    if (has({"unpaid", "not paid"}))
        return PaymentTone::unpaid;
    if (has({"incomplete", "unsuccessful", "failed", "cancel"}))
        return PaymentTone::failed;
    if (has({"paid", "complete", "success"}))
        return PaymentTone::paid;
    if (has({"pending", "partial"}))
        return PaymentTone::pending;
    return PaymentTone::other;
}

QString paymentToneName(PaymentTone tone)
{
    switch (tone) {
    case PaymentTone::unpaid:
        return QStringLiteral("unpaid");
    case PaymentTone::failed:
        return QStringLiteral("failed");
    case PaymentTone::paid:
        return QStringLiteral("paid");
    case PaymentTone::pending:
        return QStringLiteral("pending");
    case PaymentTone::other:
        break;
    }
    return QStringLiteral("other");
}

} // namespace tarnvale::sales
