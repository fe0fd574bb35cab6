/*
 * Keeps owners, tokens, companies, branches, products, sales, shifts and expenses in one SQLite
 * database, and turns its rows back into the service's structs by column position. The constructor
 * settles whether the file can be used before it creates or opens the tables. A sale is written
 * twice by addSale: its figures go to one table, which the totals scan, and its finished JSON goes
 * to another, which salesPage hands out page by page. Between calls the store remembers the last
 * sale id, each branch's last serial and the spellers, so those copies must stay in step with the
 * tables.
 */
#include "Store.h"

#include "Dialects.h"

#include <charconv>
#include <map>

namespace tarnvale::service {

namespace {

// Raise this with every change to the tables below: they are created with IF NOT EXISTS, so an
// existing file would otherwise keep its old columns and still pass the constructor's check.
constexpr qint64 kSchemaVersion = 4;

// Runs at every start, not just for a new file. Foreign keys, the synchronous level and the
// mapping size belong to the connection and are lost when it closes, while the CREATE statements
// do nothing once the tables are there. The index on sales also carries the row id, as SQLite's
// indexes do, so reading in order of time and then id needs no sort.
const char *const kSchema = R"sql(
PRAGMA journal_mode=WAL;
PRAGMA synchronous=NORMAL;
PRAGMA foreign_keys=ON;
-- Pages read straight from the file's mapping, not copied in by a call each
-- (half the work of a large sales answer); they count in the resident size
-- as page cache, not as the service's own memory.
PRAGMA mmap_size=1073741824;
CREATE TABLE IF NOT EXISTS owners (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    name TEXT NOT NULL, role TEXT, password_hash TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS tokens (hash BLOB PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES owners(id),
    expires_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS companies (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES owners(id),
    name TEXT NOT NULL, code TEXT NOT NULL UNIQUE);
CREATE INDEX IF NOT EXISTS companies_by_owner ON companies(owner_id);
CREATE TABLE IF NOT EXISTS branches (id TEXT PRIMARY KEY, company_id TEXT NOT NULL REFERENCES companies(id),
    name TEXT NOT NULL, desktop_id TEXT, status TEXT, last_seen_ms INTEGER NOT NULL DEFAULT 0,
    dialect INTEGER NOT NULL DEFAULT 0);
CREATE INDEX IF NOT EXISTS branches_by_company ON branches(company_id);
CREATE TABLE IF NOT EXISTS products (id TEXT PRIMARY KEY, company_id TEXT NOT NULL REFERENCES companies(id),
    name TEXT NOT NULL, price INTEGER NOT NULL, cost INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS sales (id INTEGER PRIMARY KEY, branch_id TEXT NOT NULL REFERENCES branches(id),
    created_ms INTEGER NOT NULL, serial INTEGER NOT NULL, refund INTEGER NOT NULL,
    total INTEGER NOT NULL, subtotal INTEGER NOT NULL, discount INTEGER NOT NULL, gst INTEGER NOT NULL,
    service INTEGER NOT NULL, delivery INTEGER NOT NULL, other INTEGER NOT NULL, refunded INTEGER NOT NULL,
    cashier TEXT, payment_method TEXT, payment_status TEXT, order_type TEXT, sale_status TEXT,
    lines TEXT NOT NULL);
CREATE INDEX IF NOT EXISTS sales_by_time ON sales(branch_id, created_ms);
-- Each sale as its branch's till spells it, under the sale's id; apart, so
-- that the figures above stay compact to scan.
CREATE TABLE IF NOT EXISTS sale_texts (id INTEGER PRIMARY KEY, json TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS shifts (id INTEGER PRIMARY KEY, branch_id TEXT NOT NULL REFERENCES branches(id),
    opened_ms INTEGER NOT NULL, closed_ms INTEGER, cashier TEXT, opening_cash INTEGER NOT NULL,
    cash_variance INTEGER NOT NULL, customers_opening INTEGER NOT NULL, customers_credit INTEGER NOT NULL,
    customers_debit INTEGER NOT NULL, customers_payment INTEGER NOT NULL,
    suppliers_opening INTEGER NOT NULL, suppliers_purchase INTEGER NOT NULL,
    suppliers_payment INTEGER NOT NULL, suppliers_returns INTEGER NOT NULL,
    wages_count INTEGER NOT NULL, wages_paid INTEGER NOT NULL, UNIQUE (branch_id, opened_ms));
CREATE TABLE IF NOT EXISTS expenses (id INTEGER PRIMARY KEY, branch_id TEXT NOT NULL REFERENCES branches(id),
    created_ms INTEGER NOT NULL, expense_by TEXT, cashier TEXT, amount INTEGER NOT NULL, items TEXT);
CREATE INDEX IF NOT EXISTS expenses_by_time ON expenses(branch_id, created_ms);
CREATE TABLE IF NOT EXISTS history (branch_id TEXT PRIMARY KEY REFERENCES branches(id),
    mark_ms INTEGER NOT NULL);
)sql";

// Empty text is stored as NULL. Reading needs no counterpart, because Statement gives empty text
// for a NULL column.
std::optional<QString> orNull(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

std::optional<std::string_view> orNull(std::string_view text)
{
    return text.empty() ? std::nullopt : std::optional(text);
}

// Fields are filled by position, so the SELECT lists used with these readers must keep the order
// of the struct's members.
Owner ownerFrom(const Statement &q)
{
    return {q.text(0), q.text(1), q.text(2), q.text(3), q.text(4)};
}

Company companyFrom(const Statement &q)
{
    return {q.text(0), q.text(1), q.text(2), q.text(3)};
}

Branch branchFrom(const Statement &q)
{
    // The dialect is stored as the enumerator's number, which addBranch writes; giving existing
    // enumerators new numbers would change the meaning of rows already stored.
    return {q.text(0), q.text(1), q.text(2), q.text(3), q.text(4), q.integer(5), Dialect(q.integer(6))};
}

Shift shiftFrom(const Statement &q)
{
    Shift s;
    s.id = q.integer(0);
    s.branchId = q.text(1);
    s.openedMs = q.integer(2);
    // NULL means the shift has not been closed, and shiftsDuring relies on that to count it as
    // still running.
    s.closedMs = q.optionalInteger(3);
    s.cashier = q.text(4);
    s.openingCash = q.integer(5);
    s.cashVariance = q.integer(6);
    s.customersOpening = q.integer(7);
    s.customersCredit = q.integer(8);
    s.customersDebit = q.integer(9);
    s.customersPayment = q.integer(10);
    s.suppliersOpening = q.integer(11);
    s.suppliersPurchase = q.integer(12);
    s.suppliersPayment = q.integer(13);
    s.suppliersReturns = q.integer(14);
    s.wagesCount = q.integer(15);
    s.wagesPaid = q.integer(16);
    return s;
}

// Lines are kept in one column as "product*quantity*unit*cost", joined by ';'.
std::string encodeLines(const std::vector<SaleLine> &lines)
{
    std::string out;
    // The longest qint64 takes 20 characters with its sign, so to_chars cannot run out of room and
    // its error code need not be looked at.
    char digits[24];
    const auto append = [&](qint64 n) {
        out += '*';
        out.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    };
    for (const SaleLine &l : lines) {
        if (!out.empty())
            out += ';';
        out += l.productId.toStdString();
        append(l.quantity);
        append(l.unitCents);
        append(l.costCents);
    }
    return out;
}

std::string utf8(const QString &text)
{
    return text.toStdString();
}

} // namespace

// What spelling a branch's sales takes: the branch and its company's product names.
struct SaleSpeller {
    // The order of the members matters: `branch` is declared first and so is built before
    // `spelling`, which refers to it. A copied or moved speller would have a spelling that still
    // refers to the branch of the old one, which is why spellerOf keeps each behind a shared
    // pointer.
    explicit SaleSpeller(Branch b) : branch(std::move(b)), spelling(branch) { }
    Branch branch;
    Spelling spelling; // refers to `branch`
    ProductNames names;
};

Store::Store(const QString &path) : m_db(path)
{
    // A new database reports version 0 and has no tables, so it passes and gets the schema.
    // Version 0 with tables, or 3 with tables, is refused, and so is 5 even without tables, since
    // a later layout is not understood here.
    qint64 found = 0;
    bool used = false;
    {
        // The inner scope ends the version statement before the schema script runs, as SQLite will
        // not change the journal mode while a statement is still reading.
        Statement version = m_db.query("PRAGMA user_version");
        version.next();
        found = version.integer(0);
        used = m_db.query("SELECT 1 FROM sqlite_master WHERE type = 'table'").next();
    }
    if (found > kSchemaVersion || (used && found < kSchemaVersion))
        throw StoreError("The database " + path.toStdString()
                         + " was made by another version of the service (schema " + std::to_string(found)
                         + ", this one uses " + std::to_string(kSchemaVersion)
                         + "); start with another --db");
    m_db.script(kSchema);
    m_db.script(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
}

Store::~Store() = default;

std::optional<Owner> Store::ownerByEmail(const QString &email)
{
    // The email column is declared NOCASE, and that applies to this comparison too: addresses
    // differing just in the case of ASCII letters find the same owner, and addOwner fails on the
    // second of them.
    Statement q = m_db.query("SELECT id, email, name, role, password_hash FROM owners WHERE email = ?");
    q.bind(email);
    return q.next() ? std::optional(ownerFrom(q)) : std::nullopt;
}

std::optional<Owner> Store::ownerById(const QString &id)
{
    Statement q = m_db.query("SELECT id, email, name, role, password_hash FROM owners WHERE id = ?");
    q.bind(id);
    return q.next() ? std::optional(ownerFrom(q)) : std::nullopt;
}

void Store::addOwner(const Owner &o)
{
    m_db.query("INSERT INTO owners (id, email, name, role, password_hash) VALUES (?, ?, ?, ?, ?)")
        .bind(o.id, o.email, o.name, orNull(o.role), o.passwordHash)
        .exec();
}

// A field without a value is left as it is. An id that matches no owner changes no row and raises
// no error.
void Store::updateOwner(const QString &id, const std::optional<QString> &name,
                        const std::optional<QString> &passwordHash)
{
    if (name)
        m_db.query("UPDATE owners SET name = ? WHERE id = ?").bind(*name, id).exec();
    if (passwordHash)
        m_db.query("UPDATE owners SET password_hash = ? WHERE id = ?").bind(*passwordHash, id).exec();
}

// The sweep is reckoned from the new token's expiry, as no current time is passed in: rows that
// expire more than 31 days before it are deleted. For tokens that live 30 days this leaves each
// one a day past its end. The hash is the primary key, so adding the same one twice throws.
void Store::addToken(const QByteArray &hash, const QString &ownerId, qint64 expiresMs)
{
    // Tokens expired for more than a day are of no further use.
    m_db.query("DELETE FROM tokens WHERE expires_ms < ?")
        .bind(expiresMs - qint64(31) * 24 * 3600 * 1000)
        .exec();
    m_db.query("INSERT INTO tokens (hash, owner_id, expires_ms) VALUES (?, ?, ?)")
        .bind(hash, ownerId, expiresMs)
        .exec();
}

// The expiry instant itself no longer counts: a token that expires at 5000 is accepted at 4999 and
// refused at 5000. Expired rows may still be in the table, so the time test here is what ends a
// token, not the sweep in addToken.
std::optional<QString> Store::ownerOfToken(const QByteArray &hash, qint64 nowMs)
{
    Statement q = m_db.query("SELECT owner_id FROM tokens WHERE hash = ? AND expires_ms > ?");
    q.bind(hash, nowMs);
    return q.next() ? std::optional(q.text(0)) : std::nullopt;
}

std::vector<Company> Store::companiesOf(const QString &ownerId)
{
    std::vector<Company> out;
    // Ordering by rowid lists companies in the order they were added, since the text ids say
    // nothing about age.
    Statement q
        = m_db.query("SELECT id, owner_id, name, code FROM companies WHERE owner_id = ? ORDER BY rowid");
    q.bind(ownerId);
    while (q.next())
        out.push_back(companyFrom(q));
    return out;
}

std::optional<Company> Store::company(const QString &id)
{
    Statement q = m_db.query("SELECT id, owner_id, name, code FROM companies WHERE id = ?");
    q.bind(id);
    return q.next() ? std::optional(companyFrom(q)) : std::nullopt;
}

// Answers for this moment; the UNIQUE constraint on the column is what finally decides, and
// addCompany throws if the code has been used by then.
bool Store::codeTaken(const QString &code)
{
    return m_db.query("SELECT 1 FROM companies WHERE code = ?").bind(code).next();
}

void Store::addCompany(const Company &c)
{
    m_db.query("INSERT INTO companies (id, owner_id, name, code) VALUES (?, ?, ?, ?)")
        .bind(c.id, c.ownerId, c.name, c.code)
        .exec();
}

std::vector<Branch> Store::branchesOf(const QString &companyId)
{
    std::vector<Branch> out;
    Statement q = m_db.query("SELECT id, company_id, name, desktop_id, status, last_seen_ms, dialect "
                             "FROM branches WHERE company_id = ? ORDER BY rowid");
    q.bind(companyId);
    while (q.next())
        out.push_back(branchFrom(q));
    return out;
}

std::optional<Branch> Store::branch(const QString &id)
{
    Statement q = m_db.query("SELECT id, company_id, name, desktop_id, status, last_seen_ms, dialect "
                             "FROM branches WHERE id = ?");
    q.bind(id);
    return q.next() ? std::optional(branchFrom(q)) : std::nullopt;
}

void Store::addBranch(const Branch &b)
{
    m_db.query("INSERT INTO branches (id, company_id, name, desktop_id, status, last_seen_ms, dialect) "
               "VALUES (?, ?, ?, ?, ?, ?, ?)")
        .bind(b.id, b.companyId, b.name, b.desktopId, b.status, b.lastSeenMs, int(b.dialect))
        .exec();
    m_spellers.clear();
}

void Store::touchBranch(const QString &id, qint64 lastSeenMs)
{
    m_db.query("UPDATE branches SET last_seen_ms = ? WHERE id = ?").bind(lastSeenMs, id).exec();
}

void Store::addProduct(const Product &p)
{
    m_db.query("INSERT INTO products (id, company_id, name, price, cost) VALUES (?, ?, ?, ?, ?)")
        .bind(p.id, p.companyId, p.name, p.priceCents, p.costCents)
        .exec();
    // Spellers hold their own copy of the product names, so they are dropped here and built again
    // at the next sale. Texts already stored are not spelled anew. References obtained from
    // spellerOf must not be kept across this call or addBranch.
    m_spellers.clear();
}

std::vector<Product> Store::productsOf(const QString &companyId)
{
    std::vector<Product> out;
    Statement q = m_db.query("SELECT id, company_id, name, price, cost FROM products WHERE company_id = ? "
                             "ORDER BY rowid");
    q.bind(companyId);
    while (q.next())
        out.push_back({q.text(0), q.text(1), q.text(2), q.integer(3), q.integer(4)});
    return out;
}

// Loads the branch and its company's product names at the first sale and reuses them after that,
// so a run of sales does not read the product table each time. An unknown branch throws before
// anything is cached. The reference lasts until the cache is next cleared.
const SaleSpeller &Store::spellerOf(const QString &branchId)
{
    auto found = m_spellers.find(branchId);
    if (found == m_spellers.end()) {
        const std::optional<Branch> b = branch(branchId);
        if (!b)
            throw StoreError("A sale of an unknown branch: " + branchId.toStdString());
        auto speller = std::make_shared<SaleSpeller>(*b);
        for (const Product &p : productsOf(b->companyId))
            speller->names.emplace(utf8(p.id), utf8(p.name));
        found = m_spellers.emplace(branchId, std::move(speller)).first;
    }
    return *found->second;
}

// Picks the id and the serial itself rather than leaving them to SQLite, because the JSON must be
// spelled before the row is inserted and is spelled from the complete row. Ids run across all
// branches, serials within one: if the last id is 40 and this branch's last serial is 7, the sale
// becomes id 41, serial 8.
qint64 Store::addSale(const Sale &s)
{
    auto serial = m_serials.find(s.branchId);
    if (serial == m_serials.end()) {
        // Read from the table once per branch and then counted in memory, so sales must not be
        // added through another connection meanwhile. COALESCE turns the NULL of a branch without
        // sales into 0, which makes its first serial 1.
        Statement last = m_db.query("SELECT COALESCE(MAX(serial), 0) FROM sales WHERE branch_id = ?");
        last.bind(s.branchId);
        last.next();
        serial = m_serials.emplace(s.branchId, last.integer(0)).first;
    }
    if (!m_lastSaleId) {
        Statement last = m_db.query("SELECT COALESCE(MAX(id), 0) FROM sales");
        last.next();
        m_lastSaleId = last.integer(0);
    }
    const SaleSpeller &speller = spellerOf(s.branchId);

    // The row as it will be read back, spelled once now.
    const std::string lines = encodeLines(s.lines), cashier = utf8(s.cashier), method = utf8(s.paymentMethod),
                      paymentStatus = utf8(s.paymentStatus), orderType = utf8(s.orderType),
                      saleStatus = utf8(s.saleStatus);
    // The row's text fields are views into the strings above, so those must live until the insert
    // has run.
    SaleRow row;
    row.id = *m_lastSaleId + 1;
    row.serial = serial->second + 1;
    row.createdMs = s.createdMs;
    row.refund = s.refund;
    row.total = s.total;
    row.subtotal = s.subtotal;
    row.discount = s.discount;
    row.gst = s.gst;
    row.service = s.service;
    row.delivery = s.delivery;
    row.other = s.other;
    row.refunded = s.refunded;
    row.cashier = cashier;
    row.paymentMethod = method;
    row.paymentStatus = paymentStatus;
    row.orderType = orderType;
    row.saleStatus = saleStatus;
    row.lines = lines;
    JsonOut &text = m_saleText;
    // The writer is a member used for one sale after another, so the previous sale's text has to
    // be cleared before spelling starts.
    text.restart();
    speller.spelling.sale(text, row, speller.names);

    m_db.query(
            "INSERT INTO sales (id, branch_id, created_ms, serial, refund, total, subtotal, discount, gst, "
            "service, delivery, other, refunded, cashier, payment_method, payment_status, order_type, "
            "sale_status, lines) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .bind(row.id, s.branchId, s.createdMs, row.serial, int(s.refund), s.total, s.subtotal, s.discount,
              s.gst, s.service, s.delivery, s.other, s.refunded, orNull(row.cashier),
              orNull(row.paymentMethod), orNull(row.paymentStatus), orNull(row.orderType),
              orNull(row.saleStatus), row.lines)
        .exec();
    // Stored under the sale's own id, which salesPage joins on; a sale without its text would be
    // left out of the pages though it still counts in the totals.
    m_db.query("INSERT INTO sale_texts (id, json) VALUES (?, ?)").bind(row.id, text.text()).exec();
    // The counters move on once both inserts have succeeded, so a throw from either leaves them
    // where they were.
    m_lastSaleId = row.id;
    serial->second = row.serial;
    return row.id;
}

// The window includes its start and excludes its end: from 1000 to 2000 takes a sale at 1999 but
// not one at 2000. Adjoining windows therefore never count a sale twice. The id settles the order
// of sales made in the same millisecond.
void Store::forEachSale(const QString &branchId, Window window, bool newestFirst,
                        const std::function<void(const SaleRow &)> &visit)
{
    static const char *const oldest
        = "SELECT id, serial, created_ms, refund, total, subtotal, discount, gst, service, delivery, other, "
          "refunded, cashier, payment_method, payment_status, order_type, sale_status, lines FROM sales "
          "WHERE branch_id = ? AND created_ms >= ? AND created_ms < ? ORDER BY created_ms, id";
    static const char *const newest
        = "SELECT id, serial, created_ms, refund, total, subtotal, discount, gst, service, delivery, other, "
          "refunded, cashier, payment_method, payment_status, order_type, sale_status, lines FROM sales "
          "WHERE branch_id = ? AND created_ms >= ? AND created_ms < ? ORDER BY created_ms DESC, id DESC";
    // Statements are cached by the address of their literal, so each direction is a fixed text of
    // its own instead of one put together per call.
    Statement q = m_db.query(newestFirst ? newest : oldest);
    q.bind(branchId, window.from, window.to);
    readSales(q, visit);
}

// Gives up to `limit` sales that follow the cursor and moves the cursor along, so calling again
// with the same cursor continues. After {1000, 7}, oldest first, come sales at 1000 with an id
// above 7 and then later ones; newest first, sales at 1000 with an id below 7 and then earlier
// ones. Fewer than `limit` means the window is exhausted; exactly `limit` may leave more or
// nothing.
int Store::salesPage(const QString &branchId, Window window, bool newestFirst, SaleCursor &cursor, int limit,
                     const std::function<void(const SaleText &)> &visit)
{
    static const char *const oldest
        = "SELECT s.id, s.created_ms, t.json FROM sales s JOIN sale_texts t ON t.id = s.id "
          "WHERE s.branch_id = ?1 AND s.created_ms >= ?2 AND s.created_ms < ?3 "
          "AND (s.created_ms > ?2 OR s.id > ?4) ORDER BY s.created_ms, s.id LIMIT ?5";
    static const char *const newest
        = "SELECT s.id, s.created_ms, t.json FROM sales s JOIN sale_texts t ON t.id = s.id "
          "WHERE s.branch_id = ?1 AND s.created_ms >= ?2 AND s.created_ms <= ?3 "
          "AND (s.created_ms < ?3 OR s.id < ?4) ORDER BY s.created_ms DESC, s.id DESC LIMIT ?5";
    // The index range starts at the cursor: one bound on each side, the
    // tighter of the window's and the cursor's, so that SQLite seeks to
    // where the last page ended (given two bounds on one side it may take
    // the window's and walk past every row sent before). The index holds
    // the time and the id, so only the texts are looked up.
    Statement q = m_db.query(newestFirst ? newest : oldest);
    if (newestFirst) {
        // The bound below is inclusive and so needs window.to - 1, which would overflow for the
        // smallest value.
        if (window.to == std::numeric_limits<qint64>::min())
            return 0; // nothing before the earliest instant
        // A cursor at or past the window's end has not entered it yet, so reading starts at the
        // last instant inside. The largest possible id then lets through the sales of that
        // instant: with an end of 2000 the bounds are 1999 and the maximum. The other direction
        // mirrors this with the window's start and the smallest id.
        const bool cursorInside = cursor.createdMs < window.to;
        q.bind(branchId, window.from, cursorInside ? cursor.createdMs : window.to - 1,
               cursorInside ? cursor.id : std::numeric_limits<qint64>::max(), qint64(limit));
    } else {
        const bool cursorInside = cursor.createdMs >= window.from;
        q.bind(branchId, cursorInside ? cursor.createdMs : window.from, window.to,
               cursorInside ? cursor.id : std::numeric_limits<qint64>::min(), qint64(limit));
    }
    int given = 0;
    SaleText text;
    while (q.next()) {
        text.id = q.integer(0);
        text.createdMs = q.integer(1);
        // A view into SQLite's own memory that the next step invalidates; a visitor that wants to
        // keep the text must copy it.
        text.json = q.view(2);
        visit(text);
        // Moved after the visit, so if the visitor throws, the cursor still stands at the last
        // sale it finished with.
        cursor = {text.createdMs, text.id};
        ++given;
    }
    return given;
}

// Expects the column order of the two queries in forEachSale. One row object is filled again for
// each sale and its text fields are views that last until the next step, so the visitor must copy
// what it keeps.
void Store::readSales(Statement &q, const std::function<void(const SaleRow &)> &visit)
{
    SaleRow row;
    while (q.next()) {
        row.id = q.integer(0);
        row.serial = q.integer(1);
        row.createdMs = q.integer(2);
        row.refund = q.integer(3) != 0;
        row.total = q.integer(4);
        row.subtotal = q.integer(5);
        row.discount = q.integer(6);
        row.gst = q.integer(7);
        row.service = q.integer(8);
        row.delivery = q.integer(9);
        row.other = q.integer(10);
        row.refunded = q.integer(11);
        row.cashier = q.view(12);
        row.paymentMethod = q.view(13);
        row.paymentStatus = q.view(14);
        row.orderType = q.view(15);
        row.saleStatus = q.view(16);
        row.lines = q.view(17);
        visit(row);
    }
}

// The refund column is 0 or 1 and serves as a switch: multiplying by 1 - refund keeps sales,
// multiplying by refund keeps refunds. A sale with total 500 and a refund of 200 give total 500,
// refunded 200 and a count of one each; the refund is not taken off the total here. TOTAL gives 0
// where SUM would give NULL, so an empty window yields zeros.
SalesTotals Store::salesTotals(const QString &branchId, Window window)
{
    Statement q = m_db.query(
        "SELECT TOTAL(subtotal * (1 - refund)), TOTAL(gst * (1 - refund)), TOTAL(service * (1 - refund)), "
        "TOTAL(discount * (1 - refund)), TOTAL(delivery * (1 - refund)), TOTAL(other * (1 - refund)), "
        "TOTAL(total * (1 - refund)), TOTAL(refunded * refund), TOTAL(1 - refund), TOTAL(refund) "
        "FROM sales WHERE branch_id = ? AND created_ms >= ? AND created_ms < ?");
    q.bind(branchId, window.from, window.to);
    // An aggregate without GROUP BY returns exactly one row even when nothing matches, so the
    // result need not be tested.
    q.next();
    return {q.integer(0), q.integer(1), q.integer(2), q.integer(3), q.integer(4),
            q.integer(5), q.integer(6), q.integer(7), q.integer(8), q.integer(9)};
}

std::vector<MethodTotal> Store::takingsByMethod(const QString &branchId, Window window)
{
    std::vector<MethodTotal> out;
    // Here refunds are taken off: a cash sale of 500 and a cash refund of 200 give takings of 300
    // and a count of 1, as refunds are not counted. A method with nothing but refunds comes out
    // negative. Sales stored without a method form one group, which is returned with an empty
    // name.
    Statement q = m_db.query("SELECT payment_method, TOTAL(1 - refund), "
                             "TOTAL(CASE WHEN refund THEN -refunded ELSE total END) AS takings "
                             "FROM sales WHERE branch_id = ? AND created_ms >= ? AND created_ms < ? "
                             "GROUP BY payment_method ORDER BY takings DESC");
    q.bind(branchId, window.from, window.to);
    while (q.next())
        out.push_back({q.text(0), q.integer(1), q.integer(2)});
    return out;
}

std::vector<ProductTotal> Store::productTotals(const QString &branchId, Window window)
{
    // The transparent comparison lets the product id be looked up as a view, without making a
    // string for every line. A string is made when a product first appears, as the view does not
    // outlive the row.
    std::map<std::string, ProductTotal, std::less<>> totals;
    Statement q = m_db.query(
        "SELECT lines FROM sales WHERE branch_id = ? AND created_ms >= ? AND created_ms < ? AND refund = 0");
    q.bind(branchId, window.from, window.to);
    while (q.next()) {
        forEachLine(q.view(0), [&totals](const LineView &line) {
            auto found = totals.find(line.productId);
            if (found == totals.end())
                found = totals.emplace(std::string(line.productId), ProductTotal{}).first;
            // A line of 2 at 350 costing 200 each adds 2 to the quantity, 700 to the revenue and
            // 400 to the cost. Prices come from the line as it was sold, not from the products
            // table.
            found->second.quantity += line.quantity;
            found->second.revenue += line.quantity * line.unitCents;
            found->second.cost += line.quantity * line.costCents;
        });
    }
    std::vector<ProductTotal> out;
    out.reserve(totals.size());
    // The map gives its entries in order of product id, so the result is not ranked by quantity or
    // revenue.
    for (auto &[id, total] : totals) {
        total.productId = QString::fromStdString(id);
        out.push_back(total);
    }
    return out;
}

// A shift is known by its branch and opening time. Sending the same one again, for instance once
// it has closed, overwrites its figures and keeps its row id, so an id given out earlier still
// finds it. The whole row is replaced: a shift sent without a closing time becomes open again.
void Store::putShift(const Shift &s)
{
    m_db.query(
            "INSERT INTO shifts (branch_id, opened_ms, closed_ms, cashier, opening_cash, cash_variance, "
            "customers_opening, customers_credit, customers_debit, customers_payment, suppliers_opening, "
            "suppliers_purchase, suppliers_payment, suppliers_returns, wages_count, wages_paid) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
            "ON CONFLICT (branch_id, opened_ms) DO UPDATE SET closed_ms = excluded.closed_ms, "
            "cashier = excluded.cashier, opening_cash = excluded.opening_cash, "
            "cash_variance = excluded.cash_variance, customers_opening = excluded.customers_opening, "
            "customers_credit = excluded.customers_credit, customers_debit = excluded.customers_debit, "
            "customers_payment = excluded.customers_payment, suppliers_opening = excluded.suppliers_opening, "
            "suppliers_purchase = excluded.suppliers_purchase, suppliers_payment = "
            "excluded.suppliers_payment, "
            "suppliers_returns = excluded.suppliers_returns, wages_count = excluded.wages_count, "
            "wages_paid = excluded.wages_paid")
        .bind(s.branchId, s.openedMs, s.closedMs, s.cashier, s.openingCash, s.cashVariance,
              s.customersOpening, s.customersCredit, s.customersDebit, s.customersPayment, s.suppliersOpening,
              s.suppliersPurchase, s.suppliersPayment, s.suppliersReturns, s.wagesCount, s.wagesPaid)
        .exec();
}

// The order is the one shiftFrom reads by number, so a column added here needs its index there. A
// macro lets the list join into a single literal, which the statement cache needs.
#define SHIFT_COLUMNS                                                                                        \
    "id, branch_id, opened_ms, closed_ms, cashier, opening_cash, cash_variance, customers_opening, "         \
    "customers_credit, customers_debit, customers_payment, suppliers_opening, suppliers_purchase, "          \
    "suppliers_payment, suppliers_returns, wages_count, wages_paid"

std::vector<Shift> Store::shiftsOf(const QString &branchId, Window opened)
{
    std::vector<Shift> out;
    Statement q = m_db.query("SELECT " SHIFT_COLUMNS " FROM shifts WHERE branch_id = ? AND opened_ms >= ? "
                             "AND opened_ms < ? ORDER BY opened_ms DESC");
    q.bind(branchId, opened.from, opened.to);
    while (q.next())
        out.push_back(shiftFrom(q));
    return out;
}

// Finds shifts that overlap the window, where shiftsOf looks at the opening time alone. For 100 to
// 200, a shift from 50 to 120 is found here but not by shiftsOf; one that closed at exactly 100 or
// opened at exactly 200 does not overlap.
std::vector<Shift> Store::shiftsDuring(const QString &branchId, Window window)
{
    std::vector<Shift> out;
    Statement q = m_db.query("SELECT " SHIFT_COLUMNS " FROM shifts WHERE branch_id = ? AND opened_ms < ? "
                             "AND (closed_ms IS NULL OR closed_ms > ?) ORDER BY opened_ms DESC");
    // The end is bound before the start, following the order of the placeholders: opened before
    // the window ends, closed after it begins.
    q.bind(branchId, window.to, window.from);
    while (q.next())
        out.push_back(shiftFrom(q));
    return out;
}

std::optional<Shift> Store::shift(qint64 id)
{
    Statement q = m_db.query("SELECT " SHIFT_COLUMNS " FROM shifts WHERE id = ?");
    q.bind(id);
    return q.next() ? std::optional(shiftFrom(q)) : std::nullopt;
}

void Store::addExpense(const Expense &e)
{
    // The items are turned into a QString so that they are stored as text; a QByteArray would be
    // bound as a blob.
    m_db.query("INSERT INTO expenses (branch_id, created_ms, expense_by, cashier, amount, items) "
               "VALUES (?, ?, ?, ?, ?, ?)")
        .bind(e.branchId, e.createdMs, orNull(e.expenseBy), orNull(e.cashier), e.amountCents,
              e.itemsJson ? std::optional(QString::fromUtf8(*e.itemsJson)) : std::nullopt)
        .exec();
}

std::vector<Expense> Store::expensesOf(const QString &branchId, Window window)
{
    std::vector<Expense> out;
    Statement q
        = m_db.query("SELECT id, branch_id, created_ms, expense_by, cashier, amount, items FROM expenses "
                     "WHERE branch_id = ? AND created_ms >= ? AND created_ms < ? ORDER BY created_ms DESC");
    q.bind(branchId, window.from, window.to);
    while (q.next()) {
        // Missing items stay apart from items that are present, so NULL is tested before the text
        // is read.
        out.push_back({q.integer(0), q.text(1), q.integer(2), q.text(3), q.text(4), q.integer(5),
                       q.isNull(6) ? std::nullopt : std::optional(q.text(6).toUtf8())});
    }
    return out;
}

// Turns off the write-ahead log while `write` runs, so a large load goes straight into the
// database file instead of first into the log and then across at a checkpoint. SQLite cannot
// switch to or from WAL inside a transaction, so none may be open on entry, and `write` must
// finish any it starts.
void Store::writeInBulk(const std::function<void()> &write)
{
    m_db.script("PRAGMA journal_mode=DELETE");
    try {
        write();
    } catch (...) {
        // The log is restored on failure too, as the journal mode is kept in the file and would
        // otherwise outlast this call; the exception then goes on to the caller.
        m_db.script("PRAGMA journal_mode=WAL");
        throw;
    }
    m_db.script("PRAGMA journal_mode=WAL");
}

// No value means that no mark was ever set for the branch, which differs from a mark of 0.
std::optional<qint64> Store::historyMark(const QString &branchId)
{
    Statement q = m_db.query("SELECT mark_ms FROM history WHERE branch_id = ?");
    q.bind(branchId);
    return q.next() ? std::optional(q.integer(0)) : std::nullopt;
}

// The new mark replaces the old one even if it is earlier; a caller that wants it to move just
// forward must compare first.
void Store::setHistoryMark(const QString &branchId, qint64 ms)
{
    m_db.query("INSERT INTO history (branch_id, mark_ms) VALUES (?, ?) "
               "ON CONFLICT (branch_id) DO UPDATE SET mark_ms = excluded.mark_ms")
        .bind(branchId, ms)
        .exec();
}

} // namespace tarnvale::service
