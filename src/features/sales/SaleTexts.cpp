#include "features/sales/SaleTexts.h"

#include "features/sales/DisplayFormats.h"

#include <QStringList>

namespace tarnvale::sales {

QString statusText(const Sale &sale, const QString &fallback)
{
    if (isRefund(sale))
        return QStringLiteral("Refunded");
    return sale.saleStatus.value_or(fallback);
}

QString paymentLabel(const Sale &sale)
{
    return normalizeLabel(sale.paymentStatus).value_or(QStringLiteral("Unknown"));
}

QString linesText(const Sale &sale)
{
    if (sale.items.empty())
        return countText(sale.itemsCount);
    QStringList lines;
    lines.reserve(qsizetype(sale.items.size()));
    for (const SaleItem &item : sale.items)
        lines.append(item.name + QStringLiteral(" x") + quantityText(item.quantity) + QLatin1Char(' ')
                     + moneyText(item.unitPrice));
    return lines.join(QStringLiteral(", "));
}

std::vector<BreakdownRow> breakdownRows(const Sale &sale)
{
    const BreakdownRow all[] = {
        {QStringLiteral("Subtotal"), sale.subtotal},
        {QStringLiteral("GST amount"), sale.gstAmount},
        {QStringLiteral("Service charges"), sale.serviceCharge},
        {QStringLiteral("Discount amount"), sale.discountAmount},
        {QStringLiteral("Delivery charges"), sale.deliveryCharges},
        {QStringLiteral("Other charges"), sale.otherCharges},
        {QStringLiteral("Total refunds"), sale.totalRefund},
    };
    std::vector<BreakdownRow> rows;
    for (const BreakdownRow &row : all)
        if (row.amount != 0)
            rows.push_back(row);
    return rows;
}

} // namespace tarnvale::sales
