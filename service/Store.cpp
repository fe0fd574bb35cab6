#include "Store.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace tarnvale::service {

namespace {

const char *const kSchema[] = {
    "PRAGMA journal_mode=WAL",
    "PRAGMA foreign_keys=ON",
    "CREATE TABLE IF NOT EXISTS owners (id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE COLLATE NOCASE, "
    "name TEXT NOT NULL, role TEXT, password_hash TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tokens (hash BLOB PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES owners(id), "
    "expires_ms INTEGER NOT NULL)",
    "CREATE TABLE IF NOT EXISTS companies (id TEXT PRIMARY KEY, owner_id TEXT NOT NULL REFERENCES "
    "owners(id), "
    "name TEXT NOT NULL, code TEXT NOT NULL UNIQUE)",
    "CREATE TABLE IF NOT EXISTS branches (id TEXT PRIMARY KEY, company_id TEXT NOT NULL REFERENCES "
    "companies(id), "
    "name TEXT NOT NULL, desktop_id TEXT, status TEXT, last_seen_ms INTEGER NOT NULL DEFAULT 0, "
    "dialect INTEGER NOT NULL DEFAULT 0)",
    "CREATE INDEX IF NOT EXISTS companies_by_owner ON companies(owner_id)",
    "CREATE INDEX IF NOT EXISTS branches_by_company ON branches(company_id)",
};

Owner ownerFrom(const QSqlQuery &q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString()};
}

Company companyFrom(const QSqlQuery &q)
{
    return {q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}

Branch branchFrom(const QSqlQuery &q)
{
    return {q.value(0).toString(), q.value(1).toString(),   q.value(2).toString(),      q.value(3).toString(),
            q.value(4).toString(), q.value(5).toLongLong(), Dialect(q.value(6).toInt())};
}

const QString kOwnerColumns = QStringLiteral("id, email, name, role, password_hash");
const QString kBranchColumns
    = QStringLiteral("id, company_id, name, desktop_id, status, last_seen_ms, dialect");

} // namespace

Store::Store(const QString &path) : m_connection(QUuid::createUuid().toString())
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    if (!m_db.open())
        throw StoreError("Cannot open the database " + path.toStdString() + ": "
                         + m_db.lastError().text().toStdString());
    for (const char *statement : kSchema)
        run(QString::fromLatin1(statement));
}

Store::~Store()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

QSqlQuery Store::run(const QString &sql, const QVariantList &values) const
{
    QSqlQuery q(m_db);
    if (!q.prepare(sql))
        throw StoreError("Cannot prepare: " + q.lastError().text().toStdString());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw StoreError("Query failed: " + q.lastError().text().toStdString());
    return q;
}

std::optional<Owner> Store::ownerByEmail(const QString &email) const
{
    QSqlQuery q = run(QStringLiteral("SELECT %1 FROM owners WHERE email = ?").arg(kOwnerColumns), {email});
    return q.next() ? std::optional(ownerFrom(q)) : std::nullopt;
}

std::optional<Owner> Store::ownerById(const QString &id) const
{
    QSqlQuery q = run(QStringLiteral("SELECT %1 FROM owners WHERE id = ?").arg(kOwnerColumns), {id});
    return q.next() ? std::optional(ownerFrom(q)) : std::nullopt;
}

void Store::addOwner(const Owner &o)
{
    run(QStringLiteral("INSERT INTO owners (%1) VALUES (?, ?, ?, ?, ?)").arg(kOwnerColumns),
        {o.id, o.email, o.name, o.role.isEmpty() ? QVariant() : QVariant(o.role), o.passwordHash});
}

void Store::updateOwner(const QString &id, const std::optional<QString> &name,
                        const std::optional<QString> &passwordHash)
{
    if (name)
        run(QStringLiteral("UPDATE owners SET name = ? WHERE id = ?"), {*name, id});
    if (passwordHash)
        run(QStringLiteral("UPDATE owners SET password_hash = ? WHERE id = ?"), {*passwordHash, id});
}

void Store::addToken(const QByteArray &hash, const QString &ownerId, qint64 expiresMs)
{
    run(QStringLiteral("DELETE FROM tokens WHERE expires_ms < ?"),
        {expiresMs - qint64(31) * 24 * 3600 * 1000});
    run(QStringLiteral("INSERT INTO tokens (hash, owner_id, expires_ms) VALUES (?, ?, ?)"),
        {hash, ownerId, expiresMs});
}

std::optional<QString> Store::ownerOfToken(const QByteArray &hash, qint64 nowMs) const
{
    QSqlQuery q
        = run(QStringLiteral("SELECT owner_id FROM tokens WHERE hash = ? AND expires_ms > ?"), {hash, nowMs});
    return q.next() ? std::optional(q.value(0).toString()) : std::nullopt;
}

std::vector<Company> Store::companiesOf(const QString &ownerId) const
{
    std::vector<Company> out;
    QSqlQuery q = run(
        QStringLiteral("SELECT id, owner_id, name, code FROM companies WHERE owner_id = ? ORDER BY rowid"),
        {ownerId});
    while (q.next())
        out.push_back(companyFrom(q));
    return out;
}

std::optional<Company> Store::company(const QString &id) const
{
    QSqlQuery q = run(QStringLiteral("SELECT id, owner_id, name, code FROM companies WHERE id = ?"), {id});
    return q.next() ? std::optional(companyFrom(q)) : std::nullopt;
}

bool Store::codeTaken(const QString &code) const
{
    return run(QStringLiteral("SELECT 1 FROM companies WHERE code = ?"), {code}).next();
}

void Store::addCompany(const Company &c)
{
    run(QStringLiteral("INSERT INTO companies (id, owner_id, name, code) VALUES (?, ?, ?, ?)"),
        {c.id, c.ownerId, c.name, c.code});
}

std::vector<Branch> Store::branchesOf(const QString &companyId) const
{
    std::vector<Branch> out;
    QSqlQuery q = run(
        QStringLiteral("SELECT %1 FROM branches WHERE company_id = ? ORDER BY rowid").arg(kBranchColumns),
        {companyId});
    while (q.next())
        out.push_back(branchFrom(q));
    return out;
}

std::optional<Branch> Store::branch(const QString &id) const
{
    QSqlQuery q = run(QStringLiteral("SELECT %1 FROM branches WHERE id = ?").arg(kBranchColumns), {id});
    return q.next() ? std::optional(branchFrom(q)) : std::nullopt;
}

void Store::addBranch(const Branch &b)
{
    run(QStringLiteral("INSERT INTO branches (%1) VALUES (?, ?, ?, ?, ?, ?, ?)").arg(kBranchColumns),
        {b.id, b.companyId, b.name, b.desktopId, b.status, b.lastSeenMs, int(b.dialect)});
}

void Store::touchBranch(const QString &id, qint64 lastSeenMs)
{
    run(QStringLiteral("UPDATE branches SET last_seen_ms = ? WHERE id = ?"), {lastSeenMs, id});
}

} // namespace tarnvale::service
