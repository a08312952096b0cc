// Feeds arbitrary text to the web cache's index reader and writes back what it kept, so every
// entry it accepts survives a save and a second read unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "webcache/CacheKey.h"
#include "webcache/DiskCacheInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto index = Korvo::WebCache::DiskCacheInfo::FromJson(text);
    for (const auto& entry : index.files)
        if (!Korvo::WebCache::CacheKey::IsCacheKey(entry->key) || entry->size < 0) std::abort();
    const std::string saved = index.ToJson();
    const auto again = Korvo::WebCache::DiskCacheInfo::FromJson(saved);
    if (again.files.size() != index.files.size() || again.ToJson() != saved) std::abort();
    return 0;
}
