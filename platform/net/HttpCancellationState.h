#pragma once
// Internal to platform/net: the shared state behind HttpCancellation.
#include "platform/net/HttpCancellation.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace Quorlin::Platform {

struct HttpCancellation::State {
    std::mutex mutex;
    std::atomic<bool> cancelled{false};
    // Running transfers register a wake-up so a cancel does not wait for their next poll.
    std::map<uint64_t, std::function<void()>> waiters;
    uint64_t nextWaiter = 0;
};

} // namespace Quorlin::Platform
