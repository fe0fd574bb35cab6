/*
 * Wraps SQLite so that statements are prepared once and then lent out. Database::query() finds or
 * prepares one and hands it over as a Statement, which binds values, steps through rows and resets
 * itself on destruction. Failures to open, prepare, bind or step surface as StoreError.
 * Transaction brackets a scope with BEGIN and COMMIT or ROLLBACK.
 */
#include "Sql.h"

#include <exception>

namespace tarnvale::service {

Statement::~Statement()
{
    if (m_stmt) {
        // Without the reset SQLite would refuse the next bind on a half-read statement, and its
        // read would stay open.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

void Statement::check(int rc) const
{
    if (rc != SQLITE_OK)
        throw StoreError(std::string("Cannot bind a value: ") + sqlite3_errstr(rc));
}

void Statement::bindOne(int index, qint64 value)
{
    check(sqlite3_bind_int64(m_stmt, index, value));
}

void Statement::bindOne(int index, const QString &value)
{
    // The UTF-8 copy dies at return, so SQLITE_TRANSIENT has SQLite take its own.
    const QByteArray utf8 = value.toUtf8();
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

void Statement::bindOne(int index, std::string_view text)
{
    check(sqlite3_bind_text(m_stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT));
}

void Statement::bindOne(int index, const QByteArray &value)
{
    check(sqlite3_bind_blob(m_stmt, index, value.constData(), int(value.size()), SQLITE_TRANSIENT));
}

void Statement::bindOne(int index, std::nullopt_t)
{
    check(sqlite3_bind_null(m_stmt, index));
}

bool Statement::next()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw StoreError(std::string("Query failed: ") + sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
}

Database::Database(const QString &path)
{
    const QByteArray file = path.toUtf8();
    // One thread uses a connection (the service's own loop), so SQLite's
    // locking of each call is left out.
    if (sqlite3_open_v2(file.constData(), &m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr)
        != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. The close is needed
        // here because a constructor that throws gets no destructor call.
        const std::string why = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        throw StoreError("Cannot open the database " + file.toStdString() + ": " + why);
    }
    sqlite3_busy_timeout(m_db, 5000);
}

Database::~Database()
{
    for (auto &[sql, stmt] : m_statements)
        sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

Statement Database::query(const char *sql)
{
    // The key is the pointer, not the text, so `sql` must last and keep its content. Two live
    // Statements for one literal share one sqlite3_stmt and disturb each other.
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
            throw StoreError(std::string("Cannot prepare: ") + sqlite3_errmsg(m_db));
        found = m_statements.emplace(sql, stmt).first;
    }
    return Statement(found->second);
}

void Database::script(const char *sql)
{
    char *error = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("Cannot run: " + why);
    }
}

Database::Transaction::Transaction(Database &db) : m_db(db), m_exceptions(std::uncaught_exceptions())
{
    m_db.script("BEGIN");
}

Database::Transaction::~Transaction() noexcept(false)
{
    // Counts are compared so that a transaction begun during unwinding still works: it starts at 1
    // and commits at 1, while a new exception makes it 2 and rolls back.
    if (std::uncaught_exceptions() > m_exceptions) {
        sqlite3_exec(m_db.m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return;
    }
    m_db.script("COMMIT");
}

} // namespace tarnvale::service
