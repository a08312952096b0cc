#pragma once
// What the caches know about one cached body: its expiry and the validators the origin sent,
// and whether a revalidation of it is in flight (a locked entry is never collected).
#include <cstdint>
#include <string>

namespace Korvo::WebCache {

struct CacheInfo {
    bool locked = false;
    // Unix seconds after which the copy is stale.
    int32_t expires = 0;
    std::string etag;
    std::string lastmodified;
};

} // namespace Korvo::WebCache
