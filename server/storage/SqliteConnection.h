#pragma once
// A connection to a SQLite database file, or to a private in-memory database (empty path).
#include "server/storage/DbConnection.h"

#include <map>
#include <memory>
#include <string>

struct sqlite3;

namespace Quorlin::Server {

class SqliteConnection : public DbConnection {
public:
    // Throws DatabaseError.
    explicit SqliteConnection(const std::string& path);
    ~SqliteConnection() override;

    Backend Kind() const override { return Backend::Sqlite; }
    void Exec(const char* sql) override;
    sqlite3* Handle() const { return _db; }

protected:
    PreparedQuery& Prepared(const char* sql) override;
    // IMMEDIATE: the write lock is taken at the start, so two writers never deadlock midway.
    void Begin() override { Exec("BEGIN IMMEDIATE"); }
    void Rollback() noexcept override;

private:
    class Query;
    sqlite3* _db = nullptr;
    std::map<std::string, std::unique_ptr<Query>, std::less<>> _statements;
};

} // namespace Quorlin::Server
