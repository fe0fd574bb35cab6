#pragma once

#include "api/Json.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnvale::sessions {

// One shift of a till as the shift list gives it.
struct ShiftSession {
    QString id; // empty when the answer has none
    std::optional<QString> branchId;
    std::optional<QString> branchName;
    std::optional<QString> cashierName;
    std::optional<QDateTime> openedAt; // local time
    std::optional<QDateTime> closedAt; // local time; none while the shift runs
    double openingCash = 0;
    double closingCash = 0;
    double expectedCash = 0;
    double totalSales = 0;
    qint64 ordersCount = 0;
    bool hasTotals = false; // totalSales and ordersCount mean something
    std::optional<QString> status; // the till's own word
    bool operator==(const ShiftSession &) const = default;
};

struct PaymentMethodTotal {
    QString paymentMethod;
    qint64 count = 0;
    double total = 0;
    bool operator==(const PaymentMethodTotal &) const = default;
};

// The detailed figures of one shift.
struct ShiftSummary {
    double grossSales = 0;
    double salesTotal = 0;
    double discounts = 0;
    double gstAmount = 0;
    double serviceCharges = 0;
    double deliveryCharges = 0;
    double otherCharges = 0;
    double refunds = 0;
    double netSales = 0;
    qint64 transactions = 0;
    qint64 salesCount = 0;
    qint64 refundCount = 0;
    std::vector<PaymentMethodTotal> paymentTotals; // in the order received
    double customersTotal = 0;
    double customersCredit = 0;
    double customersDebit = 0;
    double customersPayment = 0;
    double customersOpeningBalance = 0;
    double suppliersTotal = 0;
    double suppliersPurchase = 0;
    double suppliersPayment = 0;
    double suppliersReturns = 0;
    double suppliersOpeningBalance = 0;
    qint64 wagesPaymentCount = 0;
    double wagesTotalPaid = 0;
    qint64 expenseCount = 0;
    double expensesTotal = 0;
    double openingCash = 0;
    double closingCash = 0;
    double expectedCash = 0;
    bool operator==(const ShiftSummary &) const = default;
};

// Readers over an object and an ordered list of keys: the first key that
// yields a value wins; a key holding null counts as missing. They never
// fail; a missing object (a section that is not there) yields nothing.
using Keys = std::initializer_list<std::string_view>;
using Objects = std::initializer_list<api::JsonValue>;

// A JSON number (even 0), or text holding a finite decimal number; 0 when no key yields one.
double firstAmount(const api::JsonValue &object, Keys keys);
// The first firstAmount that is not 0, over the objects in order; 0 otherwise.
double firstAmountAcross(Objects objects, Keys keys);
// A JSON number truncated towards zero, or text holding a decimal integer; 0 otherwise.
qint64 firstCount(const api::JsonValue &object, Keys keys);
qint64 firstCountAcross(Objects objects, Keys keys);
// ISO 8601 text, or whole seconds (up to 9,999,999,999) or milliseconds
// since the epoch; in local time. An instant too far from the epoch to
// represent counts as missing.
std::optional<QDateTime> firstInstant(const api::JsonValue &object, Keys keys);
// The first value whose text form is not empty (numbers as decimal text).
std::optional<QString> firstText(const api::JsonValue &object, Keys keys);
// The first value that is a JSON object.
std::optional<api::JsonValue> firstSection(const api::JsonValue &object, Keys keys);

// A shift of a branch's list; the defaults are those of the branch whose
// list it came from.
ShiftSession readListedShift(const api::JsonValue &object, const std::optional<QString> &defaultBranchId,
                             const std::optional<QString> &defaultBranchName);

// The body of a summary answer. Throws api::ReadError when the body is not
// a JSON object or a per-method payment line is not one.
ShiftSummary readShiftSummary(const api::JsonValue &body);

// The listed shift with the summary's figures: its cash figures where they
// are not 0, and always its net sales and sales count.
ShiftSession withSummary(const ShiftSession &session, const ShiftSummary &summary);

// Closed once it has a closing time; otherwise open when its status is
// missing, empty, "open", "active" or "running" (any case).
bool isOpen(const ShiftSession &session);

// From opening to closing (or to `now` while open). None without an
// opening time, and none when the opening lies after the end or after `now`.
std::optional<std::chrono::milliseconds> sessionDuration(const ShiftSession &session, const QDateTime &now);

// Counted cash less expected cash; none while the shift is open, since
// nothing has been counted yet.
std::optional<double> cashVariance(const ShiftSession &session, const ShiftSummary &summary);

// Newest opening first; a shift without an opening time comes last.
void sortNewestFirst(std::vector<ShiftSession> &sessions);

// The shifts of one load, and the shifts the service sent that opened
// before the window and were left out of it (their sales in the window
// still count on Home, and one may still close while it is watched).
struct ShiftList {
    std::vector<ShiftSession> shifts;
    std::vector<ShiftSession> openedBefore;

    bool operator==(const ShiftList &) const = default;
};

} // namespace tarnvale::sessions
