/*
 * Implements the database connection on SQLite's C interface. Prepared compiles each SQL text once
 * and keeps it as a Query, which binds values, steps through rows and reads columns; Exec runs SQL
 * directly without that cache. SQLite failures while opening, preparing, binding or stepping
 * become DatabaseError with SQLite's own message. The connection is opened without SQLite's mutex,
 * so two threads must not use it at the same time.
 */
#include "server/storage/SqliteConnection.h"

#include <sqlite3.h>

namespace Quorlin::Server {

class SqliteConnection::Query : public PreparedQuery {
public:
    Query(sqlite3* db, sqlite3_stmt* stmt) : _db(db), _stmt(stmt) {}
    ~Query() override { sqlite3_finalize(_stmt); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the caller's buffer may go
    // away before the step.
    void BindText(int index, std::string_view text) override {
        // An empty view may have no data at all; SQLite would bind that as NULL, not as ''.
        Check(sqlite3_bind_text(_stmt, index, text.data() != nullptr ? text.data() : "", static_cast<int>(text.size()),
                                SQLITE_TRANSIENT));
    }
    void BindInt(int index, int64_t value) override { Check(sqlite3_bind_int64(_stmt, index, value)); }
    void BindNull(int index) override { Check(sqlite3_bind_null(_stmt, index)); }
    bool Step() override {
        const int rc = sqlite3_step(_stmt);
        // Saved at once, because the count belongs to the connection and a later statement would
        // overwrite it.
        _changes = sqlite3_changes(_db);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail("step");
    }
    void Reset() override {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    }
    bool IsNull(int column) const override { return sqlite3_column_type(_stmt, column) == SQLITE_NULL; }
    std::string Text(int column) const override {
        // The text is fetched before its length: this call may convert the value to UTF-8, and
        // sqlite3_column_bytes then gives the size of that form. NULL reads as an empty string, so
        // IsNull is needed to tell the two apart.
        const auto* p = sqlite3_column_text(_stmt, column);
        return p == nullptr ? std::string{}
                            : std::string(reinterpret_cast<const char*>(p),
                                          static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column)));
    }
    int64_t Int(int column) const override { return sqlite3_column_int64(_stmt, column); }
    int Changes() const override { return _changes; }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) Fail("bind");
    }
    [[noreturn]] void Fail(const char* what) {
        throw DatabaseError(std::string("database ") + what + ": " + sqlite3_errmsg(_db));
    }
    sqlite3* _db;
    sqlite3_stmt* _stmt;
    int _changes = 0;
};

SqliteConnection::SqliteConnection(const std::string& path) {
    const std::string name = path.empty() ? ":memory:" : path;
    const int rc =
        sqlite3_open_v2(name.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails. Its message is copied before
        // the close, which has to happen here because the destructor does not run when a
        // constructor throws.
        const std::string message = _db != nullptr ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw DatabaseError("cannot open database " + name + ": " + message);
    }
    sqlite3_busy_timeout(_db, 5000);
}

SqliteConnection::~SqliteConnection() {
    // Statements are finalized first; sqlite3_close refuses to close a connection that still has
    // some.
    _statements.clear();
    sqlite3_close(_db);
}

void SqliteConnection::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : sqlite3_errmsg(_db);
        sqlite3_free(error);
        throw DatabaseError("database: " + message);
    }
    _changes = sqlite3_changes(_db);
}

void SqliteConnection::Rollback() noexcept {
    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

PreparedQuery& SqliteConnection::Prepared(const char* sql) {
    if (auto it = _statements.find(std::string_view(sql)); it != _statements.end()) return *it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK)
        throw DatabaseError(std::string("database prepare: ") + sqlite3_errmsg(_db));
    // Reached only after a successful prepare, so bad SQL leaves no empty entry behind. Equal SQL
    // text yields the same Query, so its two users would share one cursor and one set of bindings.
    auto& slot = _statements[sql];
    slot = std::make_unique<Query>(_db, stmt);
    return *slot;
}

} // namespace Quorlin::Server
