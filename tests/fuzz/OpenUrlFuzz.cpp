// libFuzzer target for the link reader: any bytes as a link and as a bare query. Whatever the
// input, parsing ends, stays within its caps and yields well-formed UTF-8 keys and values.
#include "services/OpenUrl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool WellFormedUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) >> 6) != 2) return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto pairs = Korvo::Game::OpenUrl::GetQueryPairs(text);
    if (pairs.Count() > Korvo::Game::OpenUrl::kMaxPairs) std::abort();
    for (const auto& [key, value] : pairs.Pairs()) {
        if (!WellFormedUtf8(key) || (value && !WellFormedUtf8(*value))) std::abort();
    }
    try {
        const auto query = Korvo::Game::OpenUrl::QueryOfAbsoluteUri(text);
        (void)Korvo::Game::OpenUrl::GetQueryString(query, "sid");
    } catch (const Korvo::Game::MalformedUrl&) {
    }
    return 0;
}
