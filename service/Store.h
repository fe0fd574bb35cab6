#pragma once

#include "JsonOut.h"
#include "Sql.h"

#include <QString>

#include <charconv>
#include <functional>
#include <limits>
#include <map>
#include <memory>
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

// A stored sale's text: the sale as its branch's till spells it.
struct SaleText {
    qint64 id = 0;
    qint64 createdMs = 0;
    std::string_view json; // valid only inside the reading callback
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

struct SaleSpeller;

// The service's SQLite database.
class Store {
public:
    // Opens (creating) the database at `path`. Throws StoreError.
    explicit Store(const QString &path);
    ~Store();
    Store(const Store &) = delete;
    Store &operator=(const Store &) = delete;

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

    // Stores a sale with the branch's next serial number, and its text as
    // the branch's till spells it (a till's spelling never changes, so a
    // sales answer is its sales' texts joined); returns its id. The branch
    // and its company's products are those known when the sale is written.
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
    // The texts of the next at most `limit` sales after `cursor` (moved on);
    // returns how many were given. Nothing is held open between pages, so
    // other requests may use the database in between.
    int salesPage(const QString &branchId, Window window, bool newestFirst, SaleCursor &cursor, int limit,
                  const std::function<void(const SaleText &)> &visit);
    // Each line of a sale's encoded lines.
    template <typename Visit> static void forEachLine(std::string_view encoded, Visit &&visit)
    {
        const auto number = [](std::string_view text) {
            qint64 value = 0;
            std::from_chars(text.data(), text.data() + text.size(), value);
            return value;
        };
        while (!encoded.empty()) {
            const size_t end = std::min(encoded.find(';'), encoded.size());
            std::string_view line = encoded.substr(0, end);
            encoded.remove_prefix(std::min(end + 1, encoded.size()));
            std::string_view parts[4];
            for (std::string_view &part : parts) {
                const size_t star = std::min(line.find('*'), line.size());
                part = line.substr(0, star);
                line.remove_prefix(std::min(star + 1, line.size()));
            }
            visit(LineView{parts[0], number(parts[1]), number(parts[2]), number(parts[3])});
        }
    }
    SalesTotals salesTotals(const QString &branchId, Window window);
    std::vector<MethodTotal> takingsByMethod(const QString &branchId, Window window);
    // Units, revenue and cost of each product sold (refunds left out).
    std::vector<ProductTotal> productTotals(const QString &branchId, Window window);

    // Inserts, or updates the shift of the same branch opened at the same time.
    void putShift(const Shift &shift);
    std::vector<Shift> shiftsOf(const QString &branchId, Window opened);
    // The shifts open at some time in the window, newest first: those that
    // opened in it, and those that opened before it and closed in it or
    // later (or never).
    std::vector<Shift> shiftsDuring(const QString &branchId, Window window);
    std::optional<Shift> shift(qint64 id);

    void addExpense(const Expense &expense);
    std::vector<Expense> expensesOf(const QString &branchId, Window window);

    // Runs `write`, a large write such as a whole history, through a
    // rollback journal rather than the write-ahead log: its pages are then
    // written once, not to the log first and into the database again. The
    // log is back when it returns. Only while no one else uses the database.
    void writeInBulk(const std::function<void()> &write);

    // How far a branch's history has been written (ms), if at all.
    std::optional<qint64> historyMark(const QString &branchId);
    void setHistoryMark(const QString &branchId, qint64 ms);

private:
    static void readSales(Statement &q, const std::function<void(const SaleRow &)> &visit);
    const SaleSpeller &spellerOf(const QString &branchId);

    Database m_db;
    std::map<QString, qint64> m_serials; // the last serial number of each branch
    std::optional<qint64> m_lastSaleId;
    // How each branch's sales are spelled, kept while branches and products stay as they are.
    std::map<QString, std::shared_ptr<const SaleSpeller>> m_spellers;
    JsonOut m_saleText; // the buffer a sale is spelled in
};

} // namespace tarnvale::service
