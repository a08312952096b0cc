#include "server/auth/ReplayCache.h"

#include <algorithm>
#include <cstdio>
#include <functional>

namespace Quorlin::Server {

ReplayCache::ReplayCache(std::size_t capacity, int64_t windowMs)
    : _shardCapacity(std::max<std::size_t>(1, capacity / kShards)), _windowMs(windowMs) {}

bool ReplayCache::Admit(std::string_view device, uint32_t salt, int64_t ts, int64_t nowMs) {
    char saltText[9];
    std::snprintf(saltText, sizeof saltText, "%08x", static_cast<unsigned>(salt));
    std::string key(device);
    key.push_back('\n');
    key.append(saltText);
    Shard& shard = _shards[std::hash<std::string_view>{}(device) % kShards];

    std::lock_guard lock(shard.mutex);
    // Entries whose time stamp no longer passes the freshness check need no remembering.
    while (!shard.byTs.empty() && shard.byTs.begin()->first < nowMs - _windowMs) {
        shard.keys.erase(shard.byTs.begin()->second);
        shard.byTs.erase(shard.byTs.begin());
    }
    if (ts <= shard.floorTs) return false;
    if (shard.keys.count(key) > 0) return false;
    while (shard.keys.size() >= _shardCapacity && !shard.byTs.empty()) {
        auto oldest = shard.byTs.begin();
        shard.floorTs = std::max(shard.floorTs, oldest->first);
        shard.keys.erase(oldest->second);
        shard.byTs.erase(oldest);
    }
    if (ts <= shard.floorTs) return false;
    shard.keys.insert(key);
    shard.byTs.emplace(ts, std::move(key));
    return true;
}

} // namespace Quorlin::Server
