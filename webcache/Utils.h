#pragma once
// The web cache's HTTP helpers: which addresses may be fetched, what counts as a failed
// transfer, and how long an answer may be kept.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "webcache/CacheInfo.h"

namespace Korvo::WebCache {

class Transfer;

class Utils {
public:
    // Addresses from outside: http and https only (scheme compared without case). Local files
    // are read only by the disk cacher for its own entries, never at a catalogue's word.
    static bool CheckUrl(const std::string& url);
    // A transport failure; for 0, 200 and 3xx a non-empty error text; any other status.
    static bool CheckError(const Transfer& transfer);
    static CacheInfo GetCacheInfo(const Transfer& transfer);
    // Unix seconds until which the answer may be used without asking the origin again.
    static int32_t GetExpires(const Transfer& transfer);

    // Now, in Unix seconds (the platform's wall clock).
    static int64_t NowSeconds();
    // A time in Unix seconds as the collection compares it: 8 hours late. Entries therefore
    // leave the disk cache 8 hours after they expired, never before.
    static int64_t ConvertIntDatetime(int64_t seconds);
    static int32_t ClampSeconds(int64_t seconds);
    // An HTTP date (IMF-fixdate, the obsolete RFC 850 form or asctime) in Unix seconds.
    static std::optional<int64_t> ParseHttpDate(std::string_view text);
    static float ByteToM(int64_t size) { return static_cast<float>(static_cast<double>(size) / 1048576.0); }
    static std::string GetDataPath();
};

} // namespace Korvo::WebCache
