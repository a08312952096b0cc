#pragma once
// One connection to the server's database, whichever backend holds it (SqliteConnection for a
// file or a private in-memory database, PgConnection for a shared PostgreSQL database). The SQL
// the storage classes write is the same for both: "?" placeholders (a PostgreSQL connection
// numbers them once, when it prepares the statement), "INSERT ... ON CONFLICT" and
// "... RETURNING". Statements are prepared the first time their SQL is used on a connection and
// kept for reuse; no request value is ever part of SQL text.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Quorlin::Server {

class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const std::string& what) : std::runtime_error(what) {}
};

// One prepared statement of one connection, as a backend runs it.
class PreparedQuery {
public:
    virtual ~PreparedQuery() = default;
    // Parameters count from 1.
    virtual void BindText(int index, std::string_view text) = 0;
    virtual void BindInt(int index, int64_t value) = 0;
    virtual void BindNull(int index) = 0;
    virtual bool Step() = 0; // runs on the first call; true while a row is available
    virtual void Reset() = 0; // forgets the parameters and the rows
    virtual bool IsNull(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual int64_t Int(int column) const = 0;
    virtual int Changes() const = 0; // rows written by the statement's last run
};

class DbConnection {
public:
    enum class Backend { Sqlite, Postgres };

    virtual ~DbConnection() = default;
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    virtual Backend Kind() const = 0;
    // Statements without parameters, several at once. Throws DatabaseError.
    virtual void Exec(const char* sql) = 0;
    // Table definitions in SQLite's words ("INTEGER", "INTEGER PRIMARY KEY"), which a backend
    // with other types translates.
    virtual void ExecSchema(const std::string& sql) { Exec(sql.c_str()); }
    // Within a transaction: writers of the same key, in any process, take turns until it ends.
    // A backend whose transactions already run one at a time has nothing to do.
    virtual void LockKey(std::string_view) {}
    // False once the connection is lost; the pool then opens a new one.
    virtual bool Usable() const { return true; }
    // Rows written by the connection's last statement.
    int Changes() const { return _changes; }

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
        DbConnection& _connection;
        PreparedQuery& _query;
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

protected:
    DbConnection() = default;
    // The statement for `sql`, prepared on first use. Throws DatabaseError.
    virtual PreparedQuery& Prepared(const char* sql) = 0;
    virtual void Begin() = 0;
    virtual void Rollback() noexcept = 0;
    virtual void CommitWork() { Exec("COMMIT"); }
    int _changes = 0;
};

} // namespace Quorlin::Server
