#pragma once
// The player's event log: POST /service/log/event, a gzip JSON document {"data": [event, ...],
// "header": {...}}. Inflating and parsing a document costs memory many times its compressed
// size, so only a few uploads are decoded at once; the others wait their turn (up to a second)
// and are refused with 503 when it does not come.
#include "server/routes/ApiRoute.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace Quorlin::Server {

struct ServerContext;

class EventRoutes {
public:
    explicit EventRoutes(ServerContext& context);

    nlohmann::json Upload(const ApiRequest& api);

    // Bounds of one event's texts; a longer value is stored as absent, like a wrong-typed one.
    static constexpr std::size_t kMaxIdBytes = 128;
    static constexpr std::size_t kMaxTextBytes = 256;
    static constexpr std::size_t kMaxExtraBytes = 16 * 1024;
    static constexpr std::size_t kMaxHeaderBytes = 16 * 1024;

private:
    ServerContext& _context;
    std::mutex _mutex;
    std::condition_variable _slotFree;
    std::size_t _decoding = 0;
};

} // namespace Quorlin::Server
