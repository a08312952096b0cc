#pragma once
// Decoded results by cache key, shared with the requests that received them. Entries in use or
// being revalidated are never dropped; the others go when they have expired or when the total
// estimated memory passes the budget (the least recently used half at a time).
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "webcache/RequestData.h"
#include "webcache/Timer.h"

namespace Korvo::WebCache {

class Request;

class MemoryCacher {
public:
    bool HasKey(const std::string& key) const { return _cacheDatas.count(key) != 0; }
    bool IsInTime(const std::string& key) const;
    void RemoveKey(const std::string& key);
    RequestDataPtr Get(const std::string& key) const;
    void Cache(const std::string& key, RequestDataPtr data);
    void Dispatch(Request& request);
    int64_t GetTotalRawSize() const;
    int64_t GetTotalCacheSize() const;
    void Collect(bool all, bool checkCacheSize);
    void Update();
    size_t Count() const { return _cacheDatas.size(); }

private:
    Timer _timer;
    std::map<std::string, RequestDataPtr> _cacheDatas;
};

} // namespace Korvo::WebCache
