/*
 * Builds the CSV of a view's filtered sales as one byte array in memory. For each sale, salesCsv
 * lists its cells as pairs of a value and a text flag, and csvField turns each pair into escaped
 * bytes. Header names and cells are separate lists matched only by position, so a column added,
 * moved or removed in one needs the same change in the other.
 */
#include "features/sales/SalesCsv.h"

#include "features/data/Formats.h"
#include "features/sales/SaleTexts.h"

namespace tarnvale::sales {

QByteArray csvField(const QString &value, bool text)
{
    QString v = value;
    // Emptiness is tested first because front() needs a character. The flag spares numbers: a
    // total of -120.00 stays as it is, while the text "-5" becomes "'-5".
    if (text && !v.isEmpty()) {
        const QChar c = v.front();
        if (c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r')
            v.prepend(QLatin1Char('\''));
    }
    QByteArray bytes = v.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') || bytes.contains('\r')) {
        // Inner quotes are doubled before the outer pair goes on, or that pair would be doubled
        // too: 5" cup becomes "5"" cup".
        bytes.replace("\"", "\"\"");
        bytes.prepend('"');
        bytes.append('"');
    }
    return bytes;
}

QByteArray salesCsv(const SalesFilter &view)
{
    static const char *const kHeader[] = {"Invoice number",
                                          "Serial number",
                                          "Date",
                                          "Time",
                                          "Branch ID",
                                          "Cashier",
                                          "Payment method",
                                          "Payment status",
                                          "Order type",
                                          "Status",
                                          "Items",
                                          "Lines",
                                          "Subtotal",
                                          "GST amount",
                                          "Service charges",
                                          "Discount amount",
                                          "Delivery charges",
                                          "Other charges",
                                          "Total refunds",
                                          "Total"};
    QByteArray out;
    // Only an estimate to save regrowth: 100 sales reserve 25,664 bytes, and longer rows still fit
    // because the array grows.
    out.reserve(64 + view.filteredCount() * 256);
    bool first = true;
    for (const char *name : kHeader) {
        if (!first)
            out += ',';
        // Names go out unescaped, which holds only while none contains a comma, quote or line
        // break.
        out += name;
        first = false;
    }
    out += "\r\n";

    const QString unknown = QStringLiteral("Unknown");
    for (qsizetype row = 0; row < view.filteredCount(); ++row) {
        const Sale &s = view.filteredSale(row);
        const QDateTime at = s.createdAt();
        // One entry per header name, in the same order; false marks the count and money cells.
        const std::pair<QString, bool> cells[] = {
            {s.id.toString(), true},
            {serialLabel(s), true},
            {data::dateText(at), true},
            {data::timeText(at), true},
            {s.branchId(), true},
            {s.cashierName().value_or(unknown), true},
            {s.paymentMethod().value_or(unknown), true},
            {paymentLabel(s), true},
            {orderTypeLabel(s), true},
            {statusText(s, unknown), true},
            {QString::number(s.itemsCount), false},
            {linesText(s), true},
            {data::plainMoneyText(s.subtotal()), false},
            {data::plainMoneyText(s.gstAmount()), false},
            {data::plainMoneyText(s.serviceCharge()), false},
            {data::plainMoneyText(s.discountAmount()), false},
            {data::plainMoneyText(s.deliveryCharges()), false},
            {data::plainMoneyText(s.otherCharges()), false},
            {data::plainMoneyText(s.totalRefund()), false},
            {data::plainMoneyText(signedTotal(s)), false},
        };
        bool firstCell = true;
        for (const auto &[value, text] : cells) {
            if (!firstCell)
                out += ',';
            out += csvField(value, text);
            firstCell = false;
        }
        // The last row ends this way too, and a view without sales gives the header row alone.
        out += "\r\n";
    }
    return out;
}

} // namespace tarnvale::sales
