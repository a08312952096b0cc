/*
 * Joins an address with its query, picks out the part that identifies the resource and hashes it
 * with the method into a decimal key. GetKey calls Hash, which calls Utf16, so the hash runs over
 * UTF-16 code units and not over the UTF-8 bytes. IsCacheKey accepts just the spellings
 * std::to_string gives for an int32_t. The functions keep no state, but a change to the "_m_"
 * joiner, the fallback or the hash constants gives bodies already on disk other keys, and they are
 * no longer found.
 */
#include "webcache/CacheKey.h"

#include <charconv>
#include <regex>

#include "platform/core/Log.h"

namespace Korvo::WebCache {

namespace {
// The standard regular expressions recurse per character; an address longer than this is keyed
// whole instead of risking the stack on a hostile catalogue entry.
constexpr size_t kMaxPatternInput = 8192;
} // namespace

std::string CacheKey::GetFullUrl(const std::string& url, const QueryList& query) {
    if (query.empty()) return url;
    std::string full = url;
    bool first = true;
    for (const auto& [key, value] : query) {
        if (first) {
            // An address that already has a query is continued: "a?x=1" with {y, 2} gives
            // "a?x=1&y=2", while "a" gives "a?y=2".
            full += url.find('?') == std::string::npos ? "?" : "&";
            first = false;
        } else {
            full += "&";
        }
        full += key + "=" + value;
    }
    return full;
}

std::string CacheKey::GetKey(const std::string& input, const std::string& method, const std::string& regexPatten) {
    std::string selected = input;
    bool matched = false;
    if (input.size() <= kMaxPatternInput) {
        try {
            const std::regex re(regexPatten);
            std::smatch m;
            if (std::regex_search(input, m, re)) {
                matched = true;
                // With "(.*)\?.*" the address "a/b?x=1" is keyed by group 1, "a/b". An address
                // without '?' does not match that pattern and is keyed whole below.
                selected = re.mark_count() > 0 ? m[1].str() : m[0].str();
            }
        } catch (const std::regex_error&) {
            matched = false;
        }
    }
    if (!matched) {
        Quorlin::Platform::Log::Debug("invild key patten:" + regexPatten);
        selected = input;
    }
    return std::to_string(Hash(selected + "_m_" + method));
}

std::u16string CacheKey::Utf16(std::string_view s) {
    // Smallest code point for each count of continuation bytes. It refuses overlong forms: C0 80
    // decodes to 0, below 0x80, so each of the two bytes becomes U+FFFD.
    static constexpr uint32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t len = 1;
        const int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
        if (extra == 0) {
            cp = c;
        } else if (extra > 0 && i + static_cast<size_t>(extra) < s.size()) {
            uint32_t v = c & (0x3Fu >> extra);
            bool ok = true;
            for (int k = 1; ok && k <= extra; ++k) {
                const auto cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
                ok = (cc & 0xC0) == 0x80;
                v = (v << 6) | (cc & 0x3Fu);
            }
            if (ok && v >= kMin[extra] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                cp = v;
                len = static_cast<size_t>(extra) + 1;
            }
        }
        // Above the basic plane a surrogate pair is needed: U+1F600 leaves 0xF600 and becomes D83D
        // DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

// Units at even and odd positions feed two accumulators, and a zero unit ends the hash early. The
// arithmetic is unsigned so that overflow wraps; "a" gives 372029373.
int32_t CacheKey::Hash(std::string_view utf8) {
    const std::u16string units = Utf16(utf8);
    uint32_t h1 = 5381, h2 = 5381;
    for (size_t i = 0; i < units.size(); i += 2) {
        if (units[i] == 0) break;
        h1 = (h1 * 33u) ^ units[i];
        if (i + 1 >= units.size() || units[i + 1] == 0) break;
        h2 = (h2 * 33u) ^ units[i + 1];
    }
    return static_cast<int32_t>(h1 + h2 * 1566083941u);
}

bool CacheKey::IsCacheKey(std::string_view text) {
    if (text.empty() || text.size() > 11) return false;
    std::string_view digits = text.front() == '-' ? text.substr(1) : text;
    if (digits.empty()) return false;
    for (char c : digits)
        if (c < '0' || c > '9') return false;
    // One spelling per number: no leading zeros, no "-0".
    if (digits.size() > 1 && digits.front() == '0') return false;
    if (text == "-0") return false;
    // Ten digits can still exceed the range: 2147483648 passes the checks above and is refused
    // here.
    int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

} // namespace Korvo::WebCache
