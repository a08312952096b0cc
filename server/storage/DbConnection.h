#pragma once
// One SQLite connection with its prepared statements kept for reuse: a statement is prepared
// the first time its SQL is used on this connection and only reset afterwards.
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Quorlin::Server {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& what) : std::runtime_error(what) {}
};

class DbConnection {
public:
    // An empty path opens a private in-memory database. Throws DatabaseError.
    explicit DbConnection(const std::string& path);
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    void Exec(const char* sql);
    sqlite3* Handle() const { return _db; }
    int64_t LastInsertRowId() const;
    int Changes() const;

    // A cached prepared statement, reset and unbound when it goes out of scope.
    class Statement {
    public:
        Statement(DbConnection& connection, const char* sql);
        ~Statement();
        Statement(const Statement&) = delete;
        Statement& operator=(const Statement&) = delete;

        Statement& Bind(std::string_view text);
        Statement& Bind(int64_t value);
        Statement& BindOptional(const std::optional<std::string>& text);
        Statement& BindOptional(const std::optional<int64_t>& value);
        bool Step(); // true while a row is available
        void Run();
        void Reset(); // ready to run again with new parameters

        bool IsNull(int column) const;
        std::string Text(int column) const;
        std::optional<std::string> OptionalText(int column) const;
        int64_t Int(int column) const;
        std::optional<int64_t> OptionalInt(int column) const;

    private:
        void Check(int rc);
        [[noreturn]] void Fail(const char* what);
        DbConnection& _connection;
        sqlite3_stmt* _stmt;
        int _index = 0;
    };

    // Commits on Commit(), rolls back otherwise (an exception on the way).
    class Transaction {
    public:
        explicit Transaction(DbConnection& connection);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

    private:
        DbConnection& _connection;
        bool _done = false;
    };

private:
    sqlite3_stmt* Prepared(const char* sql);
    [[noreturn]] void Fail(const std::string& what);

    sqlite3* _db = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> _statements;
};

} // namespace Quorlin::Server
