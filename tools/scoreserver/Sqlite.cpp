/*
 * Wraps SQLite handles so that destructors release them and errors become flags instead of
 * exceptions. A Statement goes through prepare, bind, step and column reads; its ok_ flag never
 * returns to true, so a caller may bind everything and check once at the end. A Transaction works
 * through Database::execute() and must not outlive its Database.
 */
#include "Sqlite.h"

#include <cstdio>

namespace scoreserver {

Statement::Statement(sqlite3* db, const char* sql) : db_(db)
{
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "scoreserver: cannot prepare statement: %s\n", sqlite3_errmsg(db));
        stmt_ = nullptr;
        ok_ = false;
    }
}

Statement::~Statement()
{
    // Finalizing a null statement, left by a failed prepare, does nothing.
    sqlite3_finalize(stmt_);
}

void Statement::bind(int index, std::int64_t value)
{
    if (stmt_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) {
        ok_ = false;
    }
}

void Statement::bind(int index, double value)
{
    if (stmt_ && sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) {
        ok_ = false;
    }
}

void Statement::bind(int index, std::string_view value)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes now, so the view may end before step().
    if (stmt_ && sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                                   SQLITE_TRANSIENT) != SQLITE_OK) {
        ok_ = false;
    }
}

void Statement::bindNull(int index)
{
    if (stmt_ && sqlite3_bind_null(stmt_, index) != SQLITE_OK) {
        ok_ = false;
    }
}

bool Statement::step()
{
    // After a failed bind the statement is not run, as the unbound parameter would count as NULL.
    if (!stmt_ || !ok_) {
        return false;
    }
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        return true;
    }
    if (rc != SQLITE_DONE) {
        std::fprintf(stderr, "scoreserver: statement failed: %s\n", sqlite3_errmsg(db_));
        ok_ = false;
    }
    return false;
}

bool Statement::run()
{
    while (step()) {
    }
    return ok_;
}

std::int64_t Statement::columnInt(int index) const
{
    return sqlite3_column_int64(stmt_, index);
}

double Statement::columnDouble(int index) const
{
    return sqlite3_column_double(stmt_, index);
}

std::string Statement::columnText(int index) const
{
    // Text is fetched before its size because the call may convert the value and change its
    // length. NULL gives "" too; columnIsNull() tells them apart.
    const auto* text = sqlite3_column_text(stmt_, index);
    const int size = sqlite3_column_bytes(stmt_, index);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size))
                : std::string();
}

bool Statement::columnIsNull(int index) const
{
    return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

Database::~Database()
{
    // Statements must be destroyed earlier, since SQLite does not close a connection that still
    // has some.
    sqlite3_close(db_);
}

bool Database::open(const std::string& path)
{
    // NOMUTEX leaves out SQLite's own locking, so two threads must not use this connection at
    // once.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error_ = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // A failed open can still return a handle; it holds the message and has to be closed.
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    sqlite3_busy_timeout(db_, 2000);
    return true;
}

bool Database::execute(const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        error_ = message ? message : "unknown error";
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::int64_t Database::lastInsertId() const
{
    return sqlite3_last_insert_rowid(db_);
}

int Database::changes() const
{
    return sqlite3_changes(db_);
}

Transaction::Transaction(Database& db) : db_(db)
{
    // IMMEDIATE takes the write lock at the start, so a competing writer shows up here and not
    // halfway through.
    begun_ = db_.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    if (begun_ && !done_) {
        db_.execute("ROLLBACK");
    }
}

bool Transaction::commit()
{
    if (!begun_ || done_) {
        return false;
    }
    // A failed COMMIT leaves done_ false, and the destructor then rolls back.
    done_ = db_.execute("COMMIT");
    return done_;
}

} // namespace scoreserver
