#pragma once
// How a request's address becomes its full address and its cache key. The key is the decimal
// form of a 32-bit hash of the selected part of the address and the method, so it is also a
// safe file name for the disk cache; IsCacheKey tells such a key from anything else.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Korvo::WebCache {

using QueryList = std::vector<std::pair<std::string, std::string>>;

class CacheKey {
public:
    static constexpr const char* KEY_PATTEN_DEFAULT = ".*";
    static constexpr const char* KEY_PATTEN_WITHOUT_QUERY = "(.*)\\?.*";

    // The address with the query appended in the list's order ("?" or "&" first, then "&"),
    // keys and values as given, not escaped.
    static std::string GetFullUrl(const std::string& url, const QueryList& query);
    // The key of `input` (a full address) and `method`, the part of the address used being
    // selected by the regular expression `regexPatten` (group 1 when it has one).
    static std::string GetKey(const std::string& input, const std::string& method, const std::string& regexPatten);
    // The 32-bit string hash over the UTF-16 code units of `utf8`.
    static int32_t Hash(std::string_view utf8);
    // Whether `text` has the form of a key: the decimal form of a 32-bit signed integer, as
    // GetKey writes it. Nothing else may name a file in the cache directory.
    static bool IsCacheKey(std::string_view text);
    // The UTF-16 code units of a UTF-8 text (malformed bytes become U+FFFD).
    static std::u16string Utf16(std::string_view utf8);
};

} // namespace Korvo::WebCache
