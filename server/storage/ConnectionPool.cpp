#include "server/storage/ConnectionPool.h"

#include "server/storage/DatabaseTarget.h"
#include "server/storage/PgConnection.h"
#include "server/storage/Schema.h"
#include "server/storage/SqliteConnection.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace Quorlin::Server {
namespace {

// Turning a new file to WAL takes the file for a moment, and SQLite answers a second opener
// "locked" at once rather than through the busy time-out: servers starting together on one new
// file try again for a bounded while. Once the file is WAL the setting stays with it.
void UseWal(DbConnection& c) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        try {
            c.Exec("PRAGMA journal_mode=WAL");
            return;
        } catch (const DatabaseError&) {
            if (std::chrono::steady_clock::now() >= deadline) throw;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
}

std::unique_ptr<DbConnection> OpenSqlite(const std::string& path) {
    auto c = std::make_unique<SqliteConnection>(path);
    if (!path.empty()) {
        UseWal(*c);
        c->Exec("PRAGMA synchronous=NORMAL");
    }
    c->Exec("PRAGMA foreign_keys=ON");
    return c;
}

} // namespace

std::shared_ptr<ConnectionPool> ConnectionPool::Open(const std::string& target, std::size_t pgConnections) {
    std::shared_ptr<ConnectionPool> pool;
    if (DatabaseTarget::IsPostgres(target)) {
        pool = std::make_shared<ConnectionPool>([target] { return std::make_unique<PgConnection>(target); },
                                                std::max<std::size_t>(pgConnections, 1), false);
    } else {
        // Readers of a WAL file do not wait for each other or for the writer.
        const std::size_t size =
            target.empty() ? 1 : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 16);
        pool = std::make_shared<ConnectionPool>([target] { return OpenSqlite(target); }, size, true);
    }
    Lease lease(*pool, Lease::Mode::Write);
    Schema::Apply(*lease);
    return pool;
}

ConnectionPool::ConnectionPool(std::function<std::unique_ptr<DbConnection>()> open, std::size_t size,
                               bool serialWrites)
    : _open(std::move(open)), _serialWrites(serialWrites) {
    // The first connection opens at once, so a wrong target fails the start, not a request.
    auto first = _open();
    _kind = first->Kind();
    _idle.push_back(std::move(first));
    _missing = size - 1;
}

std::unique_ptr<DbConnection> ConnectionPool::Acquire() {
    std::unique_lock lock(_mutex);
    _free.wait(lock, [this] { return !_idle.empty() || _missing > 0; });
    if (!_idle.empty()) {
        auto c = std::move(_idle.back());
        _idle.pop_back();
        return c;
    }
    --_missing;
    lock.unlock();
    try {
        return _open();
    } catch (...) {
        lock.lock();
        ++_missing;
        _free.notify_one();
        throw;
    }
}

void ConnectionPool::Return(std::unique_ptr<DbConnection> connection) {
    {
        std::lock_guard lock(_mutex);
        // A connection the database dropped is not lent again; the next borrower opens a new one.
        if (connection->Usable()) {
            _idle.push_back(std::move(connection));
        } else {
            ++_missing;
        }
    }
    _free.notify_one();
}

ConnectionPool::Lease::Lease(ConnectionPool& pool, Mode mode) : _pool(pool) {
    if (mode == Mode::Write && pool._serialWrites) _turn = std::unique_lock(pool._writeMutex);
    _connection = pool.Acquire();
}

ConnectionPool::Lease::~Lease() {
    _pool.Return(std::move(_connection));
}

} // namespace Quorlin::Server
