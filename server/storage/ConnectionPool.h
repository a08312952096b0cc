#pragma once
// The connections of one database, lent out one call at a time, with the schema brought up to
// date when the pool opens. A SQLite file has a small pool (WAL readers do not wait for each
// other) and its writers take turns on one lock of this process; the private in-memory database
// is one connection. A PostgreSQL database has `pgConnections` connections, and its writers take
// no lock here: several server processes share it, so what must be one at a time is taken in the
// database (DbConnection::LockKey).
#include "server/storage/DbConnection.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quorlin::Server {

class ConnectionPool {
public:
    static constexpr std::size_t kDefaultPgConnections = 8;

    // A SQLite path (empty: in-memory) or a PostgreSQL URI (DatabaseTarget). Throws DatabaseError.
    static std::shared_ptr<ConnectionPool> Open(const std::string& target,
                                                std::size_t pgConnections = kDefaultPgConnections);

    ConnectionPool(std::function<std::unique_ptr<DbConnection>()> open, std::size_t size, bool serialWrites);
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    DbConnection::Backend Kind() const { return _kind; }

    // A connection borrowed for one call, returned on scope exit. A writer asks for its turn.
    class Lease {
    public:
        enum class Mode { Read, Write };
        explicit Lease(ConnectionPool& pool, Mode mode = Mode::Read);
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        DbConnection& operator*() { return *_connection; }
        DbConnection* operator->() { return _connection.get(); }

    private:
        ConnectionPool& _pool;
        std::unique_lock<std::mutex> _turn;
        std::unique_ptr<DbConnection> _connection;
    };

private:
    std::unique_ptr<DbConnection> Acquire();
    void Return(std::unique_ptr<DbConnection> connection);

    std::function<std::unique_ptr<DbConnection>()> _open;
    bool _serialWrites;
    DbConnection::Backend _kind = DbConnection::Backend::Sqlite;
    std::mutex _mutex;
    std::condition_variable _free;
    std::vector<std::unique_ptr<DbConnection>> _idle;
    std::size_t _missing = 0; // connections lost or not yet opened, opened again on demand
    std::mutex _writeMutex;
};

} // namespace Quorlin::Server
