#pragma once

#include "Sql.h"

#include <QString>

#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnvale::service {

struct Owner {
    QString id;
    QString email;
    QString name;
    QString role;
    QString passwordHash;
};

struct Company {
    QString id;
    QString ownerId;
    QString name;
    QString code;
};

// How a branch's till writes its records: tills and service versions of
// different ages spell the same fields differently. Compact is the current
// spelling from a newer, leaner till build: sales in {"items": …}, counts in
// pieces, and nothing about its connection until it has made one.
enum class Dialect { Current = 0, Legacy = 1, Mixed = 2, Compact = 3 };

struct Branch {
    QString id;
    QString companyId;
    QString name;
    QString desktopId;
    QString status;
    qint64 lastSeenMs = 0; // 0: never
    Dialect dialect = Dialect::Current;
};

struct Product {
    QString id;
    QString companyId;
    QString name;
    qint64 priceCents = 0;
    qint64 costCents = 0;
};

// Amounts are whole cents throughout the store.
struct SaleLine {
    QString productId;
    qint64 quantity = 1;
    qint64 unitCents = 0;
    qint64 costCents = 0; // of one unit
};

// A sale, or a refund of (part of) an earlier sale, as a till reported it.
struct Sale {
    QString branchId;
    qint64 createdMs = 0;
    bool refund = false;
    qint64 total = 0; // as charged; for a refund, the amount paid back
    qint64 subtotal = 0;
    qint64 discount = 0;
    qint64 gst = 0;
    qint64 service = 0;
    qint64 delivery = 0;
    qint64 other = 0;
    qint64 refunded = 0;
    QString cashier;
    QString paymentMethod; // empty: not reported
    QString paymentStatus;
    QString orderType; // empty: not reported
    QString saleStatus;
    std::vector<SaleLine> lines;
};

// One stored sale as read back, valid only inside the reading callback.
struct SaleRow {
    qint64 id = 0;
    qint64 serial = 0;
    qint64 createdMs = 0;
    bool refund = false;
    qint64 total = 0, subtotal = 0, discount = 0, gst = 0, service = 0, delivery = 0, other = 0, refunded = 0;
    std::string_view cashier, paymentMethod, paymentStatus, orderType, saleStatus;
    std::string_view lines; // encoded; see forEachLine
};

struct LineView {
    std::string_view productId;
    qint64 quantity = 0;
    qint64 unitCents = 0;
    qint64 costCents = 0;
};

struct SalesTotals {
    qint64 subtotal = 0, gst = 0, service = 0, discount = 0, delivery = 0, other = 0;
    qint64 salesTotal = 0; // the charged totals of the sales
    qint64 refunds = 0;
    qint64 salesCount = 0;
    qint64 refundCount = 0;
};

struct MethodTotal {
    QString method; // empty: not reported
    qint64 count = 0;
    qint64 total = 0; // sales less refunds
};

struct ProductTotal {
    QString productId;
    qint64 quantity = 0;
    qint64 revenue = 0;
    qint64 cost = 0;
};

// One cashier's shift on a till, with what the till reports besides its sales.
struct Shift {
    qint64 id = 0;
    QString branchId;
    qint64 openedMs = 0;
    std::optional<qint64> closedMs; // absent while it runs
    QString cashier;
    qint64 openingCash = 0;
    qint64 cashVariance = 0; // counted less expected, at closing
    qint64 customersOpening = 0, customersCredit = 0, customersDebit = 0, customersPayment = 0;
    qint64 suppliersOpening = 0, suppliersPurchase = 0, suppliersPayment = 0, suppliersReturns = 0;
    qint64 wagesCount = 0, wagesPaid = 0;
};

struct Expense {
    qint64 id = 0;
    QString branchId;
    qint64 createdMs = 0;
    QString expenseBy;
    QString cashier;
    qint64 amountCents = 0;
    std::optional<QByteArray> itemsJson; // the "items" value as the till sent it
};

// A half-open time range [from, to) in ms since the epoch.
struct Window {
    qint64 from = std::numeric_limits<qint64>::min();
    qint64 to = std::numeric_limits<qint64>::max();
};

// The service's SQLite database.
class Store {
public:
    // Opens (creating) the database at `path`. Throws StoreError.
    explicit Store(const QString &path);

    Database &db() { return m_db; }

    std::optional<Owner> ownerByEmail(const QString &email);
    std::optional<Owner> ownerById(const QString &id);
    void addOwner(const Owner &owner);
    void updateOwner(const QString &id, const std::optional<QString> &name,
                     const std::optional<QString> &passwordHash);

    void addToken(const QByteArray &hash, const QString &ownerId, qint64 expiresMs);
    std::optional<QString> ownerOfToken(const QByteArray &hash, qint64 nowMs);

    std::vector<Company> companiesOf(const QString &ownerId);
    std::optional<Company> company(const QString &id);
    bool codeTaken(const QString &code);
    void addCompany(const Company &company);

    std::vector<Branch> branchesOf(const QString &companyId);
    std::optional<Branch> branch(const QString &id);
    void addBranch(const Branch &branch);
    void touchBranch(const QString &id, qint64 lastSeenMs);

    void addProduct(const Product &product);
    std::vector<Product> productsOf(const QString &companyId);

    // Stores a sale with the branch's next serial number; returns its id.
    qint64 addSale(const Sale &sale);
    // The sales (refunds included) created inside `window`, oldest or newest first.
    void forEachSale(const QString &branchId, Window window, bool newestFirst,
                     const std::function<void(const SaleRow &)> &visit);
    // Where a reading of sales in pages has got to: the last row given.
    struct SaleCursor {
        qint64 createdMs;
        qint64 id;
    };
    static SaleCursor firstCursor(Window window, bool newestFirst)
    {
        return newestFirst ? SaleCursor{window.to, std::numeric_limits<qint64>::max()}
                           : SaleCursor{window.from, std::numeric_limits<qint64>::min()};
    }
    // The next at most `limit` sales after `cursor` (moved on); returns how
    // many were given. Nothing is held open between pages, so other requests
    // may use the database in between.
    int salesPage(const QString &branchId, Window window, bool newestFirst, SaleCursor &cursor, int limit,
                  const std::function<void(const SaleRow &)> &visit);
    static void forEachLine(std::string_view encoded, const std::function<void(const LineView &)> &visit);
    SalesTotals salesTotals(const QString &branchId, Window window);
    std::vector<MethodTotal> takingsByMethod(const QString &branchId, Window window);
    // Units, revenue and cost of each product sold (refunds left out).
    std::vector<ProductTotal> productTotals(const QString &branchId, Window window);

    // Inserts, or updates the shift of the same branch opened at the same time.
    void putShift(const Shift &shift);
    std::vector<Shift> shiftsOf(const QString &branchId, Window opened);
    std::optional<Shift> shift(qint64 id);

    void addExpense(const Expense &expense);
    std::vector<Expense> expensesOf(const QString &branchId, Window window);

    // How far a branch's history has been written (ms), if at all.
    std::optional<qint64> historyMark(const QString &branchId);
    void setHistoryMark(const QString &branchId, qint64 ms);

private:
    static void readSales(Statement &q, const std::function<void(const SaleRow &)> &visit);

    Database m_db;
    std::map<QString, qint64> m_serials; // the last serial number of each branch
};

} // namespace tarnvale::service
