#pragma once
// GET /common/push/poll?after=N&wait_ms=M: the desktop's push transport. The device (signed
// request, "unique_device_id") receives the pushes queued for the token it reported, oldest
// first; "after" confirms what it already has, so nothing is lost when an answer is. The call
// waits up to "wait_ms" (at most kMaxWaitMs) for a push when none is queued; a device may keep
// at most kMaxPollsPerDevice of these calls open at once (429 beyond).
#include "server/routes/ApiRoute.h"

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>

namespace Quorlin::Server {

struct ServerContext;

class PushRoutes {
public:
    static constexpr const char* kPollPath = "/common/push/poll";
    static constexpr int64_t kMaxWaitMs = 25000;
    static constexpr int kMaxPollsPerDevice = 2;

    explicit PushRoutes(ServerContext& context) : _context(context) {}

    nlohmann::json Poll(const ApiRequest& api);

private:
    ServerContext& _context;
    std::mutex _mutex;
    std::map<std::string, int> _openPolls;
};

} // namespace Quorlin::Server
