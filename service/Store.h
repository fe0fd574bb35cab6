#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

#include <optional>
#include <stdexcept>
#include <vector>

namespace tarnvale::service {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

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
// different ages spell the same fields differently.
enum class Dialect { Current = 0, Legacy = 1, Mixed = 2 };

struct Branch {
    QString id;
    QString companyId;
    QString name;
    QString desktopId;
    QString status;
    qint64 lastSeenMs = 0; // 0: never
    Dialect dialect = Dialect::Current;
};

// The service's SQLite database. Every value reaches SQL as a bound parameter.
class Store {
public:
    // Opens (creating) the database at `path`. Throws StoreError.
    explicit Store(const QString &path);
    ~Store();

    std::optional<Owner> ownerByEmail(const QString &email) const;
    std::optional<Owner> ownerById(const QString &id) const;
    void addOwner(const Owner &owner);
    void updateOwner(const QString &id, const std::optional<QString> &name,
                     const std::optional<QString> &passwordHash);

    void addToken(const QByteArray &hash, const QString &ownerId, qint64 expiresMs);
    std::optional<QString> ownerOfToken(const QByteArray &hash, qint64 nowMs) const;

    std::vector<Company> companiesOf(const QString &ownerId) const;
    std::optional<Company> company(const QString &id) const;
    bool codeTaken(const QString &code) const;
    void addCompany(const Company &company);

    std::vector<Branch> branchesOf(const QString &companyId) const;
    std::optional<Branch> branch(const QString &id) const;
    void addBranch(const Branch &branch);
    void touchBranch(const QString &id, qint64 lastSeenMs);

    QSqlDatabase &db() { return m_db; }
    // Runs `sql` with `values` bound in order; throws StoreError.
    QSqlQuery run(const QString &sql, const QVariantList &values = {}) const;

private:
    QString m_connection;
    QSqlDatabase m_db;
};

} // namespace tarnvale::service
