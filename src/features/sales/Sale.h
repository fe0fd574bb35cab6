#pragma once

#include "features/sales/RecordText.h"
#include "features/sales/SaleAmounts.h"
#include "features/sales/SaleId.h"
#include "features/sales/SaleLabels.h"
#include "features/sales/SaleLines.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringView>

#include <optional>
#include <string_view>
#include <vector>

namespace tarnvale::sales {

// One sale as a branch till reported it. Times are kept as milliseconds
// since the epoch (cheap to compare and sort); createdAt() and
// idTimestamp() give them as local date-times.
struct Sale {
    SaleId id; // may be empty
    // Branch, cashier, payment method and status, order type and status:
    // read through the accessors below, set through labels.edit().
    SharedLabels labels;
    // Read and set through the accessors below.
    SaleAmounts amounts;
    qint64 itemsCount = 0;
    qint64 createdAtMs = 0;
    SaleLines items;
    // The answer gave no readable time: createdAtMs is the time of reading,
    // which says nothing about when the sale was made.
    bool createdAtIsFallback = false;

    std::optional<qint64> serialNumber() const { return m_hasSerial ? std::optional(m_serial) : std::nullopt; }
    void setSerialNumber(std::optional<qint64> serial)
    {
        m_hasSerial = serial.has_value();
        m_serial = serial.value_or(0);
    }

    double total() const { return amounts.get(SaleAmounts::Total); }
    double subtotal() const { return amounts.get(SaleAmounts::Subtotal); }
    double discountAmount() const { return amounts.get(SaleAmounts::Discount); }
    double gstAmount() const { return amounts.get(SaleAmounts::Gst); }
    double serviceCharge() const { return amounts.get(SaleAmounts::Service); }
    double deliveryCharges() const { return amounts.get(SaleAmounts::Delivery); }
    double otherCharges() const { return amounts.get(SaleAmounts::Other); }
    double totalRefund() const { return amounts.get(SaleAmounts::Refund); }

    void setTotal(double v) { amounts.set(SaleAmounts::Total, v); }
    void setSubtotal(double v) { amounts.set(SaleAmounts::Subtotal, v); }
    void setDiscountAmount(double v) { amounts.set(SaleAmounts::Discount, v); }
    void setGstAmount(double v) { amounts.set(SaleAmounts::Gst, v); }
    void setServiceCharge(double v) { amounts.set(SaleAmounts::Service, v); }
    void setDeliveryCharges(double v) { amounts.set(SaleAmounts::Delivery, v); }
    void setOtherCharges(double v) { amounts.set(SaleAmounts::Other, v); }
    void setTotalRefund(double v) { amounts.set(SaleAmounts::Refund, v); }

    const QString &branchId() const { return labels.get().branchId; }
    const RecordText &cashierName() const { return labels.get().cashierName; }
    const RecordText &paymentMethod() const { return labels.get().paymentMethod; }
    const RecordText &paymentStatus() const { return labels.get().paymentStatus; }
    const RecordText &orderType() const { return labels.get().orderType; }
    const RecordText &saleStatus() const { return labels.get().saleStatus; }

    QDateTime createdAt() const { return QDateTime::fromMSecsSinceEpoch(createdAtMs, Qt::LocalTime); }
    // The clock reading the identifier starts with (timestampFromId):
    // worked out when asked, not kept, as it follows from the identifier.
    std::optional<qint64> idTimestampMs() const;
    std::optional<QDateTime> idTimestamp() const
    {
        const std::optional<qint64> ms = idTimestampMs();
        if (!ms)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(*ms, Qt::LocalTime);
    }

    bool operator==(const Sale &) const = default;

private:
    // The serial number, held as a number and a flag beside the other one
    // rather than as an optional: eight bytes less in every record.
    bool m_hasSerial = false;
    qint64 m_serial = 0;
};
// Every byte of a record counts with years of sales held.
static_assert(sizeof(Sale) == 96);

// Reads one sale from the text of a JSON object (the decoder in
// SalesDecoder.h reads whole answers). Throws api::ReadError when the text
// is not a JSON object, when a line is not an object, or when
// "items_count"/"itemsCount" is present and not a number.
Sale readSale(QByteArrayView objectJson);

// The instant at the start of an identifier built from a clock reading:
// its first 10 to 13 digits count seconds (below 10,000,000,000) or
// milliseconds since the epoch. Nothing when it does not start with ten digits.
std::optional<qint64> timestampFromId(QStringView id);

// An ISO 8601 date or date-time: extended (2024-03-05) or basic (20240305)
// date, then optionally "T" or a blank, hours and minutes, optional seconds
// and fraction, optional "Z" or offset. Without a zone it is local time.
// Milliseconds since the epoch, or nothing when the text is not such a date.
std::optional<qint64> instantFromIso(std::string_view text);

// A decimal number with optional sign, point and exponent, blanks around
// allowed ("1,200" is not one). Nothing otherwise; an infinite or NaN
// result counts as a number that reads as 0.
std::optional<double> amountFromText(std::string_view text);

// A decimal integer with optional sign, blanks around allowed.
std::optional<qint64> wholeNumberFromText(std::string_view text);

bool isRefund(const Sale &sale);
// A refund counts against the takings whatever sign the till sent.
double signedTotal(const Sale &sale);
// "take_away" → "Take Away"; "Sale" or "Refund" when the sale has none.
QString orderTypeLabel(const Sale &sale);
// "SN-42", or "N/A" without a serial number above 0.
QString serialLabel(const Sale &sale);
// Trimmed, "_" as blanks, runs of blanks as one, each word capitalised;
// nothing for missing or blank text.
std::optional<QString> normalizeLabel(const std::optional<QString> &text);

} // namespace tarnvale::sales
