#pragma once
// The disk cache's index ("caches.json"): one entry per cached file with its size, last use,
// expiry and validators. Read tolerantly (a bad entry is dropped, a bad file gives an empty
// index), written atomically.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "webcache/CacheInfo.h"

namespace Korvo::WebCache {

struct DiskCacheFileInfo {
    std::string key;
    int32_t utime = 0;
    int64_t size = 0;
    CacheInfo cacheinfo;

    bool Locked() const { return cacheinfo.locked; }
    void SetLocked(bool locked) { cacheinfo.locked = locked; }
};

class DiskCacheInfo {
public:
    // The saved list; entries are shared with the key map.
    std::vector<std::shared_ptr<DiskCacheFileInfo>> files;

    std::shared_ptr<DiskCacheFileInfo> Find(const std::string& key) const;
    void Rebuild();
    void Add(std::shared_ptr<DiskCacheFileInfo> entry);
    void Remove(const std::string& key);

    std::string ToJson() const;
    // Entries that are not sound (a key not of the cache's form, a duplicate, wrong types) are
    // left out, each with a log line; a text that is not an index at all gives an empty one.
    static DiskCacheInfo FromJson(const std::string& text);

    // Index files larger than this are not read (far beyond what the disk budget allows).
    static constexpr uintmax_t kMaxIndexBytes = 16u * 1024 * 1024;

private:
    std::map<std::string, std::shared_ptr<DiskCacheFileInfo>> _files;
};

} // namespace Korvo::WebCache
