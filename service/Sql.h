#pragma once

#include <QByteArray>
#include <QString>

#include <sqlite3.h>

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace tarnvale::service {

class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One prepared statement, borrowed from the database's cache: values are
// bound by position and it is reset for the next use when it goes away.
class Statement {
public:
    explicit Statement(sqlite3_stmt *stmt) : m_stmt(stmt) { }
    Statement(Statement &&other) noexcept : m_stmt(std::exchange(other.m_stmt, nullptr)) { }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;
    ~Statement();

    template <typename... Values> Statement &bind(const Values &...values)
    {
        int index = 0;
        (bindOne(++index, values), ...);
        return *this;
    }

    // Steps once: true while a row is there. Throws StoreError.
    bool next();
    // Runs a statement that returns no rows.
    void exec()
    {
        while (next()) { }
    }

    bool isNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    qint64 integer(int column) const { return sqlite3_column_int64(m_stmt, column); }
    std::optional<qint64> optionalInteger(int column) const
    {
        return isNull(column) ? std::nullopt : std::optional(integer(column));
    }
    // UTF-8 text, valid until the next step.
    std::string_view view(int column) const
    {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return text ? std::string_view(text, size_t(sqlite3_column_bytes(m_stmt, column)))
                    : std::string_view();
    }
    QString text(int column) const
    {
        const std::string_view v = view(column);
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    }
    QByteArray blob(int column) const
    {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QByteArray(data, sqlite3_column_bytes(m_stmt, column));
    }

private:
    void bindOne(int index, qint64 value);
    void bindOne(int index, int value) { bindOne(index, qint64(value)); }
    void bindOne(int index, const QString &value);
    void bindOne(int index, std::string_view text);
    void bindOne(int index, const QByteArray &value); // a blob
    void bindOne(int index, std::nullopt_t);
    template <typename T> void bindOne(int index, const std::optional<T> &value)
    {
        if (value)
            bindOne(index, *value);
        else
            bindOne(index, std::nullopt);
    }
    void check(int rc) const;

    sqlite3_stmt *m_stmt;
};

// An SQLite database with a cache of prepared statements. Every value
// reaches SQL as a bound parameter; statements are our own constant text.
// Used from one thread at a time.
class Database {
public:
    explicit Database(const QString &path); // throws StoreError
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The cached statement for `sql` (a string literal), ready to bind.
    Statement query(const char *sql);
    qint64 lastInsertId() const { return sqlite3_last_insert_rowid(m_db); }
    // Runs one or more statements without values (schema, pragmas).
    void script(const char *sql);

    // Commits when it goes out of scope normally, rolls back on an exception.
    class Transaction {
    public:
        explicit Transaction(Database &db);
        ~Transaction() noexcept(false);
        Transaction(const Transaction &) = delete;
        Transaction &operator=(const Transaction &) = delete;

    private:
        Database &m_db;
        int m_exceptions;
    };

private:
    sqlite3 *m_db = nullptr;
    std::map<const char *, sqlite3_stmt *> m_statements;
};

} // namespace tarnvale::service
