#pragma once
// The salts already accepted, per device, for as long as their signature could still pass the
// freshness check: a signed request is accepted once. Bounded: when full, the entries with the
// oldest time stamps are dropped and every request not newer than them is refused from then on,
// so dropping an entry never lets its request be replayed. Sharded by device, so the check is
// no global lock.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Quorlin::Server {

class ReplayCache {
public:
    // `capacity` entries in all; an entry lives until its "ts" is `windowMs` in the past.
    ReplayCache(std::size_t capacity, int64_t windowMs);

    // True (and remembered) when this device's salt has not been accepted yet.
    bool Admit(std::string_view device, uint32_t salt, int64_t ts, int64_t nowMs);

private:
    static constexpr std::size_t kShards = 16;
    struct Shard {
        std::mutex mutex;
        std::unordered_set<std::string> keys;
        std::multimap<int64_t, std::string> byTs; // ts -> key, for expiry and eviction
        int64_t floorTs = INT64_MIN;              // ts at or below this were evicted: refused
    };

    std::size_t _shardCapacity;
    int64_t _windowMs;
    std::array<Shard, kShards> _shards;
};

} // namespace Quorlin::Server
