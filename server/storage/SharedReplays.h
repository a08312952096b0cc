#pragma once
// The signed requests already accepted, kept in the database that several server processes
// share, so a request captured and sent again to another process is refused as well. A process's
// own ReplayCache still answers first; this is asked only about what it has not seen. Rows whose
// time stamp can no longer pass the freshness check are deleted now and then.
#include "server/storage/ConnectionPool.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

namespace Quorlin::Server {

class SharedReplays {
public:
    static constexpr int64_t kPurgeEveryMs = 10'000;

    SharedReplays(std::shared_ptr<ConnectionPool> pool, int64_t windowMs);

    // True (and stored) when no process has accepted this device's salt yet. Throws DatabaseError.
    bool Admit(std::string_view device, uint32_t salt, int64_t ts, int64_t nowMs);

private:
    std::shared_ptr<ConnectionPool> _pool;
    int64_t _windowMs;
    std::atomic<int64_t> _nextPurgeMs{0};
};

} // namespace Quorlin::Server
