#pragma once
// A connection to a PostgreSQL database through libpq, given a connection URI
// ("postgresql://USER:PASSWORD@HOST:PORT/DB"; what it leaves out comes from the PG* environment
// variables, the password too). Every statement is a server-side prepared statement.
#include "server/storage/DbConnection.h"

#include <map>
#include <memory>
#include <string>

struct pg_conn;

namespace Quorlin::Server {

class PgConnection : public DbConnection {
public:
    // Throws DatabaseError (its text names the URI with the password masked).
    explicit PgConnection(const std::string& uri);
    ~PgConnection() override;

    Backend Kind() const override { return Backend::Postgres; }
    void Exec(const char* sql) override;
    void ExecSchema(const std::string& sql) override;
    void LockKey(std::string_view key) override;
    bool Usable() const override;

    // "?" placeholders become "$1", "$2", ... (a "?" inside a quoted string or name stays).
    static std::string NumberPlaceholders(std::string_view sql);
    // SQLite's column types in PostgreSQL's words: 64-bit integers, identity keys.
    static std::string TranslateSchema(std::string_view sql);

protected:
    PreparedQuery& Prepared(const char* sql) override;
    void Begin() override { Exec("BEGIN"); }
    void Rollback() noexcept override;

private:
    class Query;
    pg_conn* _conn = nullptr;
    std::map<std::string, std::unique_ptr<Query>, std::less<>> _statements;
};

} // namespace Quorlin::Server
