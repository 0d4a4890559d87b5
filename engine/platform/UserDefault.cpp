/*
 * Keeps named settings in an SQLite table, kv, with one row per key. Getters go through lookup(),
 * which yields a StoredValue in the type SQLite holds, then convert it to the type asked for;
 * setters go through store(), which binds and runs one upsert. The constructor opens the file; if
 * it is damaged it reads out what it can, moves the file aside and starts a fresh one, and if no
 * file can be used it turns to an in-memory database. WriteGroup joins writes into one
 * transaction, counting nesting in Impl::groupDepth.
 */
#include "engine/platform/UserDefault.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace engine {

namespace {

// One stored value as SQLite holds it.
struct StoredValue {
    int type = SQLITE_NULL;
    int64_t integer = 0;
    double real = 0.0;
    std::string text;
};

// Accepts a text only when all of it is a number: "42" gives 42, while "42px", " 42" and "+42"
// give nothing. from_chars ignores the locale, so the decimal sign is a point everywhere.
template <typename Number> std::optional<Number> parseNumber(const std::string& text)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Text is tried as a whole number, then as a real: "12" gives 12.0 and "1e3" gives 1000.0. Text
// such as "yes", a blob or NULL gives nothing, and the getters fall back to their default.
std::optional<double> asReal(const StoredValue& stored)
{
    switch (stored.type) {
    case SQLITE_INTEGER:
        return static_cast<double>(stored.integer);
    case SQLITE_FLOAT:
        return stored.real;
    case SQLITE_TEXT:
        if (auto whole = parseNumber<int64_t>(stored.text)) {
            return static_cast<double>(*whole);
        }
        return parseNumber<double>(stored.text);
    default:
        return std::nullopt;
    }
}

std::optional<int64_t> asInteger(const StoredValue& stored)
{
    if (stored.type == SQLITE_INTEGER) {
        return stored.integer;
    }
    if (stored.type == SQLITE_TEXT) {
        if (auto whole = parseNumber<int64_t>(stored.text)) {
            return whole;
        }
    }
    const std::optional<double> real = asReal(stored);
    if (!real || !std::isfinite(*real)) {
        return std::nullopt;
    }
    // Clamp before converting: out-of-range conversion is undefined.
    const double clamped = std::fmax(std::fmin(*real, 9.2e18), -9.2e18);
    // The bounds lie just inside the int64_t range (about 9.22e18). The cast drops the fraction:
    // the text "3.9" becomes 3 and -3.9 becomes -3.
    return static_cast<int64_t>(clamped);
}

std::string timestampForFileName()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// Extended result codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is
// 11, SQLITE_CORRUPT.
bool isDamageCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

} // namespace

// Owns the connection and its two prepared statements. Null statements mean that no store is open:
// lookup() then finds nothing and store() does nothing.
struct UserDefault::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* select = nullptr;
    sqlite3_stmt* upsert = nullptr;
    uint64_t writes = 0;
    bool persistent = false;
    int groupDepth = 0;

    ~Impl() { close(); }

    // Statements are finalized before their connection. SQLite accepts null in these calls and the
    // pointers are cleared, so closing twice, or closing and opening again, works.
    void close()
    {
        sqlite3_finalize(select);
        sqlite3_finalize(upsert);
        sqlite3_close_v2(db);
        select = upsert = nullptr;
        db = nullptr;
    }

    std::string lastError() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

    bool exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    // Why a step of opening failed; `damaged` only when the file itself is
    // bad, never for a busy or unreachable file, which must not be moved.
    struct Problem {
        std::string text;
        bool damaged = false;
        bool any() const { return !text.empty(); }
    };

    // Must run before close(), because the message is read from the connection.
    Problem failure(int code) const { return {lastError(), isDamageCode(code)}; }

    Problem checkHealth()
    {
        sqlite3_stmt* check = nullptr;
        int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
        Problem problem;
        if (rc == SQLITE_OK) {
            // quick_check gives the single row "ok" for a sound file and otherwise rows that
            // describe problems; the first is enough here. A locked file gives an error code
            // instead of a row, which failure() does not count as damage.
            rc = sqlite3_step(check);
            if (rc == SQLITE_ROW) {
                const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
                if (!verdict || std::string(verdict) != "ok") {
                    std::string text = verdict ? verdict : "integrity check failed";
                    std::replace(text.begin(), text.end(), '\n', ' ');
                    problem = {text, true};
                }
            } else {
                problem = failure(rc);
            }
        } else {
            problem = failure(rc);
        }
        sqlite3_finalize(check);
        return problem;
    }

    // Sets up the connection on a sound file: WAL journal with a sync on
    // every commit, the table and the two statements kept for reuse.
    Problem prepare()
    {
        sqlite3_busy_timeout(db, 2000);
        // `value` has no declared type, so SQLite keeps each value in the type it was bound with:
        // the text "42" stays text and the integer 42 stays an integer.
        const char* setup[] = {
            "PRAGMA journal_mode=WAL",
            "PRAGMA synchronous=FULL",
            "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY NOT NULL, value)",
        };
        for (const char* sql : setup) {
            const int rc = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
            if (rc != SQLITE_OK) {
                return failure(rc);
            }
        }
        int rc = sqlite3_prepare_v3(db, "SELECT value FROM kv WHERE key = ?1", -1, SQLITE_PREPARE_PERSISTENT,
                                    &select, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_prepare_v3(db,
                                    "INSERT INTO kv (key, value) VALUES (?1, ?2) "
                                    "ON CONFLICT (key) DO UPDATE SET value = excluded.value",
                                    -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr);
        }
        if (rc != SQLITE_OK) {
            // A table of ours that lacks our columns: the file is not ours to use.
            return {lastError(), rc == SQLITE_ERROR || isDamageCode(rc)};
        }
        return {};
    }

    // After a failed health check or prepare() the connection stays open, so that salvage() can
    // read from it; the caller must then call close(). Only a failed open closes it here.
    Problem openFile(const std::string& path)
    {
        const int rc =
            sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            Problem problem = failure(rc);
            close();
            return problem;
        }
        // SQLite reads the file lazily, so a file that is no database usually opens without error
        // and is found out here.
        Problem problem = checkHealth();
        if (!problem.any()) {
            problem = prepare();
        }
        return problem;
    }

    // What can still be read from a damaged file. Only a full, error-free read
    // counts; a partial one may hold garbage and is dropped.
    std::vector<std::pair<std::string, StoredValue>> salvage()
    {
        std::vector<std::pair<std::string, StoredValue>> rows;
        if (!db) {
            return rows;
        }
        sqlite3_stmt* all = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM kv", -1, &all, nullptr) != SQLITE_OK) {
            return rows;
        }
        int rc;
        while ((rc = sqlite3_step(all)) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all, 0));
            // kv declares its key NOT NULL, so a null here means a bad read; the code set here
            // makes the check below discard all rows.
            if (!key) {
                rc = SQLITE_CORRUPT;
                break;
            }
            rows.emplace_back(key, read(all, 1));
        }
        sqlite3_finalize(all);
        if (rc != SQLITE_DONE) {
            rows.clear();
        }
        return rows;
    }

    static StoredValue read(sqlite3_stmt* statement, int column)
    {
        StoredValue value;
        // The type is asked first, because SQLite leaves it undefined once a column has been
        // converted.
        value.type = sqlite3_column_type(statement, column);
        switch (value.type) {
        case SQLITE_INTEGER:
            value.integer = sqlite3_column_int64(statement, column);
            break;
        case SQLITE_FLOAT:
            value.real = sqlite3_column_double(statement, column);
            break;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            value.text.assign(text ? text : "", static_cast<size_t>(sqlite3_column_bytes(statement, column)));
            break;
        }
        default:
            break;
        }
        return value;
    }

    // Returns nothing for a missing key, a failed read or a store that is not open; only the
    // failed read is logged.
    std::optional<StoredValue> lookup(const std::string& key)
    {
        if (!select) {
            return std::nullopt;
        }
        sqlite3_reset(select);
        sqlite3_bind_text(select, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        std::optional<StoredValue> found;
        const int rc = sqlite3_step(select);
        if (rc == SQLITE_ROW) {
            found = read(select, 0);
        } else if (rc != SQLITE_DONE) {
            log("UserDefault: could not read \"%s\": %s", key.c_str(), lastError().c_str());
        }
        // Resetting ends the read, which could otherwise hold back WAL checkpoints. Clearing the
        // bindings drops the pointer into `key`, which SQLITE_STATIC left uncopied.
        sqlite3_reset(select);
        sqlite3_clear_bindings(select);
        return found;
    }

    // `bindValue` fills parameter 2; parameter 1 is the key. Outside a transaction each call
    // commits and syncs by itself, a cost that WriteGroup shares among many writes.
    template <typename Bind> void store(const std::string& key, Bind bindValue)
    {
        if (!upsert) {
            return;
        }
        sqlite3_reset(upsert);
        sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        bindValue(upsert);
        if (sqlite3_step(upsert) == SQLITE_DONE) {
            ++writes;
        } else {
            log("UserDefault: could not store \"%s\": %s", key.c_str(), lastError().c_str());
        }
        sqlite3_reset(upsert);
        sqlite3_clear_bindings(upsert);
    }

    void restore(const std::vector<std::pair<std::string, StoredValue>>& rows)
    {
        // One transaction, so the recovered rows cost one sync and not one each.
        exec("BEGIN");
        for (const auto& row : rows) {
            const StoredValue& value =
                row.second; // a plain reference: lambdas may not capture bindings in C++17
            store(row.first, [&value](sqlite3_stmt* statement) {
                switch (value.type) {
                case SQLITE_INTEGER:
                    sqlite3_bind_int64(statement, 2, value.integer);
                    break;
                case SQLITE_FLOAT:
                    sqlite3_bind_double(statement, 2, value.real);
                    break;
                case SQLITE_TEXT:
                    sqlite3_bind_text(statement, 2, value.text.data(), static_cast<int>(value.text.size()),
                                      SQLITE_TRANSIENT);
                    break;
                default:
                    sqlite3_bind_null(statement, 2);
                    break;
                }
            });
        }
        exec("COMMIT");
        // Recovered rows are not counted as writes by the caller.
        writes = 0;
    }
};

namespace {

std::string uniqueAsideName(const std::string& path)
{
    namespace fs = std::filesystem;
    const std::string base = path + ".damaged-" + timestampForFileName();
    std::string candidate = base;
    std::error_code error;
    // If the name is taken, "-2", "-3" and so on are added, so that an earlier damaged file is not
    // overwritten.
    for (int n = 2; fs::exists(candidate, error); ++n) {
        candidate = base + "-" + std::to_string(n);
    }
    return candidate;
}

} // namespace

UserDefault::UserDefault(const std::string& filePath) : filePath_(filePath), impl_(std::make_unique<Impl>())
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path parent = fs::path(filePath_).parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, error);
    }

    Impl::Problem problem = impl_->openFile(filePath_);
    if (!problem.any()) {
        impl_->persistent = true;
        return;
    }
    if (problem.damaged) {
        // The order matters: rows are read while the connection is open, and the connection is
        // closed before its files are moved.
        const auto rows = impl_->salvage();
        impl_->close();
        const std::string aside = uniqueAsideName(filePath_);
        std::rename(filePath_.c_str(), aside.c_str());
        // The WAL belongs to the damaged file and moves with it under the matching name; left
        // behind, it would sit beside the fresh store. The -shm file is merely an index that
        // SQLite rebuilds from the WAL.
        std::rename((filePath_ + "-wal").c_str(), (aside + "-wal").c_str());
        ::unlink((filePath_ + "-shm").c_str());
        log("UserDefault: the store %s is damaged (%s); it was moved to %s and a fresh store is used "
            "(%zu values recovered)",
            filePath_.c_str(), problem.text.c_str(), aside.c_str(), rows.size());
        problem = impl_->openFile(filePath_);
        if (!problem.any()) {
            impl_->persistent = true;
            impl_->restore(rows);
            return;
        }
    }
    impl_->close();
    log("UserDefault: cannot use %s (%s); values are kept in memory only for this run", filePath_.c_str(),
        problem.text.c_str());
    problem = impl_->openFile(":memory:");
    if (problem.any()) {
        log("UserDefault: no store at all (%s); every read gives its default", problem.text.c_str());
        // With the statements null again, reads find nothing and writes are ignored.
        impl_->close();
    }
}

UserDefault::~UserDefault() = default;

UserDefault::WriteGroup::WriteGroup(UserDefault& store) : store_(store)
{
    Impl& impl = *store_.impl_;
    // Only the outermost group begins a transaction: depth 0 becomes 1 and runs BEGIN, a nested
    // group goes from 1 to 2 and does not. The count changes even without a database, to match the
    // destructor. If BEGIN fails, the writes commit one by one.
    if (impl.groupDepth++ == 0 && impl.db && !impl.exec("BEGIN IMMEDIATE")) {
        log("UserDefault: could not begin a group of writes: %s", impl.lastError().c_str());
    }
}

UserDefault::WriteGroup::~WriteGroup()
{
    Impl& impl = *store_.impl_;
    // Autocommit is on when no transaction is open, because BEGIN failed or SQLite rolled back by
    // itself; a COMMIT would then be an error.
    if (--impl.groupDepth == 0 && impl.db && !sqlite3_get_autocommit(impl.db) && !impl.exec("COMMIT")) {
        log("UserDefault: could not commit a group of writes: %s", impl.lastError().c_str());
        // Ends the transaction, which SQLite can leave open after a failed COMMIT; later writes
        // would otherwise join it uncommitted.
        impl.exec("ROLLBACK");
    }
}

namespace {
std::mutex instanceMutex;
std::unique_ptr<UserDefault>& instanceSlot()
{
    static std::unique_ptr<UserDefault> instance;
    return instance;
}
} // namespace

UserDefault& UserDefault::getInstance()
{
    // Guards creation and destruction of the instance only; a reference obtained earlier is
    // invalid after destroyInstance().
    std::lock_guard<std::mutex> lock(instanceMutex);
    auto& slot = instanceSlot();
    if (!slot) {
        slot = std::make_unique<UserDefault>(FileUtils::getInstance().getWritablePath() + kFileName);
    }
    return *slot;
}

void UserDefault::destroyInstance()
{
    std::lock_guard<std::mutex> lock(instanceMutex);
    instanceSlot().reset();
}

int UserDefault::getInt(const std::string& key, int defaultValue) const
{
    const auto stored = impl_->lookup(key);
    const std::optional<int64_t> value = stored ? asInteger(*stored) : std::nullopt;
    if (!value) {
        return defaultValue;
    }
    constexpr int64_t low = std::numeric_limits<int>::min();
    constexpr int64_t high = std::numeric_limits<int>::max();
    // Out-of-range numbers are held to the limits of int: 3000000000 comes back as 2147483647.
    return static_cast<int>(*value < low ? low : (*value > high ? high : *value));
}

bool UserDefault::getBool(const std::string& key, bool defaultValue) const
{
    const auto stored = impl_->lookup(key);
    const std::optional<double> value = stored ? asReal(*stored) : std::nullopt;
    // Read as a real, so 0.5 counts as true; truncated to an integer it would be false. The text
    // "0" is false.
    return value ? *value != 0.0 : defaultValue;
}

float UserDefault::getFloat(const std::string& key, float defaultValue) const
{
    const auto stored = impl_->lookup(key);
    const std::optional<double> value = stored ? asReal(*stored) : std::nullopt;
    return value ? static_cast<float>(*value) : defaultValue;
}

double UserDefault::getDouble(const std::string& key, double defaultValue) const
{
    const auto stored = impl_->lookup(key);
    const std::optional<double> value = stored ? asReal(*stored) : std::nullopt;
    return value ? *value : defaultValue;
}

std::string UserDefault::getString(const std::string& key, const std::string& defaultValue) const
{
    const auto stored = impl_->lookup(key);
    if (!stored) {
        return defaultValue;
    }
    switch (stored->type) {
    case SQLITE_TEXT:
        return stored->text;
    case SQLITE_INTEGER:
        return std::to_string(stored->integer);
    case SQLITE_FLOAT: {
        char text[32];
        // Gives the shortest text that reads back as the same double: 0.5 gives "0.5". A value
        // from setFloat(0.1f) shows its widened form, "0.10000000149011612".
        const auto result = std::to_chars(text, text + sizeof text, stored->real);
        return std::string(text, result.ptr);
    }
    default:
        return defaultValue;
    }
}

void UserDefault::setInt(const std::string& key, int value)
{
    impl_->store(key, [value](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, value); });
}

void UserDefault::setBool(const std::string& key, bool value)
{
    impl_->store(key, [value](sqlite3_stmt* s) { sqlite3_bind_int64(s, 2, value ? 1 : 0); });
}

void UserDefault::setFloat(const std::string& key, float value)
{
    impl_->store(key, [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 2, static_cast<double>(value)); });
}

void UserDefault::setDouble(const std::string& key, double value)
{
    // SQLite stores a NaN as NULL, so it reads back as the default.
    impl_->store(key, [value](sqlite3_stmt* s) { sqlite3_bind_double(s, 2, value); });
}

void UserDefault::setString(const std::string& key, const std::string& value)
{
    impl_->store(key, [&value](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    });
}

uint64_t UserDefault::writeCount() const
{
    return impl_->writes;
}

bool UserDefault::isPersistent() const
{
    return impl_->persistent;
}

} // namespace engine
