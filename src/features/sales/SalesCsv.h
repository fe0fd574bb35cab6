#pragma once

#include "features/sales/SalesFilter.h"

#include <QByteArray>

namespace tarnvale::sales {

// The filtered sales of a view as CSV (RFC 4180: UTF-8, CRLF line ends,
// fields quoted when they hold a comma, quote or line break, quotes
// doubled), one header row and one row per sale in the order shown.
// Columns: "Invoice number", "Serial number", "Date", "Time", "Branch ID",
// "Cashier", "Payment method", "Payment status", "Order type", "Status",
// "Items", "Lines", "Subtotal", "GST amount", "Service charges",
// "Discount amount", "Delivery charges", "Other charges", "Total refunds",
// "Total". Money is a plain number with two decimals ("1234.50"; the total
// is signed, refunds negative). A text cell that a spreadsheet would take
// for a formula (starting with "=", "+", "-", "@", a tab or a carriage
// return) is prefixed with "'"; number cells are left as they are.
QByteArray salesCsv(const SalesFilter &view);

// One field as written by salesCsv; `text` marks a text cell.
QByteArray csvField(const QString &value, bool text);

} // namespace tarnvale::sales
