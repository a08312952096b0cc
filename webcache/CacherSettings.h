#pragma once
// The web cache's limits and collection periods. Set once at start-up (tests change them).
#include <cstdint>

namespace Korvo::WebCache {

struct CacherSettings {
    // Logs collections, origin loads and errors.
    static inline bool ShowDebugInfo = false;
    // Text requests that name no encoding read their bytes as UTF-8 (the only one supported).
    static constexpr const char* DefaultEncoding = "utf-8";
    // Seconds between memory collections; negative turns them off.
    static inline float MemoryAutoGCTime = 10.0f;
    // Memory budget in bytes of estimated decoded size; negative turns the budget pass off.
    static inline int64_t MaxMemoryCacheSize = 15728640;
    // Seconds between disk collections; negative turns them off.
    static inline float DiskAutoGCTime = 590.0f;
    // Disk budget in bytes; negative turns the budget pass off.
    static inline int64_t MaxDiskCacheSize = 52428800;
    // Largest body read back from the disk cache; the origin's cap is the HTTP client's.
    static inline int64_t MaxFileSize = 64ll * 1024 * 1024;

    static void Reset() {
        ShowDebugInfo = false;
        MemoryAutoGCTime = 10.0f;
        MaxMemoryCacheSize = 15728640;
        DiskAutoGCTime = 590.0f;
        MaxDiskCacheSize = 52428800;
        MaxFileSize = 64ll * 1024 * 1024;
    }
};

} // namespace Korvo::WebCache
