#include "server/storage/DbConnection.h"

#include <sqlite3.h>

namespace Quorlin::Server {

DbConnection::DbConnection(const std::string& path) {
    const std::string name = path.empty() ? ":memory:" : path;
    const int rc =
        sqlite3_open_v2(name.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = _db != nullptr ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw DatabaseError("cannot open database " + name + ": " + message);
    }
    sqlite3_busy_timeout(_db, 5000);
}

DbConnection::~DbConnection() {
    for (auto& [sql, stmt] : _statements)
        sqlite3_finalize(stmt);
    sqlite3_close(_db);
}

void DbConnection::Fail(const std::string& what) {
    throw DatabaseError("database " + what + ": " + sqlite3_errmsg(_db));
}

void DbConnection::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : sqlite3_errmsg(_db);
        sqlite3_free(error);
        throw DatabaseError("database: " + message);
    }
}

int64_t DbConnection::LastInsertRowId() const {
    return sqlite3_last_insert_rowid(_db);
}

int DbConnection::Changes() const {
    return sqlite3_changes(_db);
}

sqlite3_stmt* DbConnection::Prepared(const char* sql) {
    if (auto it = _statements.find(std::string_view(sql)); it != _statements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) Fail("prepare");
    _statements.emplace(sql, stmt);
    return stmt;
}

DbConnection::Statement::Statement(DbConnection& connection, const char* sql)
    : _connection(connection), _stmt(connection.Prepared(sql)) {}

DbConnection::Statement::~Statement() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

void DbConnection::Statement::Check(int rc) {
    if (rc != SQLITE_OK) Fail("bind");
}

void DbConnection::Statement::Fail(const char* what) {
    _connection.Fail(what);
}

DbConnection::Statement& DbConnection::Statement::Bind(std::string_view text) {
    // An empty view may have no data at all; SQLite would bind that as NULL, not as ''.
    Check(sqlite3_bind_text(_stmt, ++_index, text.data() != nullptr ? text.data() : "", static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
    return *this;
}

DbConnection::Statement& DbConnection::Statement::Bind(int64_t value) {
    Check(sqlite3_bind_int64(_stmt, ++_index, value));
    return *this;
}

DbConnection::Statement& DbConnection::Statement::BindOptional(const std::optional<std::string>& text) {
    if (text) return Bind(std::string_view(*text));
    Check(sqlite3_bind_null(_stmt, ++_index));
    return *this;
}

DbConnection::Statement& DbConnection::Statement::BindOptional(const std::optional<int64_t>& value) {
    if (value) return Bind(*value);
    Check(sqlite3_bind_null(_stmt, ++_index));
    return *this;
}

bool DbConnection::Statement::Step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail("step");
}

void DbConnection::Statement::Run() {
    while (Step()) {
    }
}

void DbConnection::Statement::Reset() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
    _index = 0;
}

bool DbConnection::Statement::IsNull(int column) const {
    return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

std::string DbConnection::Statement::Text(int column) const {
    const auto* p = sqlite3_column_text(_stmt, column);
    return p == nullptr ? std::string{}
                        : std::string(reinterpret_cast<const char*>(p),
                                      static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column)));
}

std::optional<std::string> DbConnection::Statement::OptionalText(int column) const {
    if (IsNull(column)) return std::nullopt;
    return Text(column);
}

int64_t DbConnection::Statement::Int(int column) const {
    return sqlite3_column_int64(_stmt, column);
}

std::optional<int64_t> DbConnection::Statement::OptionalInt(int column) const {
    if (IsNull(column)) return std::nullopt;
    return Int(column);
}

DbConnection::Transaction::Transaction(DbConnection& connection) : _connection(connection) {
    _connection.Exec("BEGIN IMMEDIATE");
}

DbConnection::Transaction::~Transaction() {
    if (!_done) sqlite3_exec(_connection.Handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void DbConnection::Transaction::Commit() {
    _connection.Exec("COMMIT");
    _done = true;
}

} // namespace Quorlin::Server
