/*
 * Builds and checks the signature of an API request. Sign joins the values into one message, takes
 * its HMAC and puts the salt in front. Verify reads that salt back, derives the length with
 * Utf16Length and signs again, so both sides must count units alike.
 */
#include "platform/net/RequestSignature.h"

#include "platform/net/Hmac.h"

#include <cstdio>

namespace Quorlin::Platform {
namespace {

std::string Message(uint32_t s, std::string_view u, int32_t l, int64_t t, int64_t st) {
    std::string m = std::to_string(s);
    m.push_back('\n');
    m.append(u);
    m.push_back('\n');
    m.append(std::to_string(l)).push_back('\n');
    m.append(std::to_string(t)).push_back('\n');
    m.append(std::to_string(st));
    return m;
}

// Lower case only, matching the %08x that Sign writes; an upper-case digit makes Verify refuse.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

std::string RequestSignature::Sign(uint32_t s, std::string_view u, int32_t l, int64_t t, int64_t st) {
    std::string mac = HmacSha256Hex(std::to_string(st), Message(s, u, l, t, st));
    // The empty result then fails Verify's size comparison.
    if (mac.empty()) return {};
    char salt[9];
    std::snprintf(salt, sizeof salt, "%08x", s);
    return std::string(salt) + mac;
}

bool RequestSignature::Verify(std::string_view jms, std::string_view u, int64_t t, int64_t st) {
    if (jms.size() != 8 + 64) return false;
    uint32_t s = 0;
    for (size_t i = 0; i < 8; ++i) {
        int v = HexValue(jms[i]);
        if (v < 0) return false;
        // Most significant digit first: "0000002a" gives 42.
        s = (s << 4) | static_cast<uint32_t>(v);
    }
    const std::string expected = Sign(s, u, Utf16Length(u), t, st);
    if (expected.size() != jms.size()) return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < jms.size(); ++i) {
        // Differences are gathered without leaving early, so the time taken does not show where
        // the first one is.
        diff |= static_cast<unsigned char>(expected[i] ^ jms[i]);
    }
    return diff == 0;
}

int32_t RequestSignature::Utf16Length(std::string_view utf8) {
    int32_t units = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= utf8.size();
        for (size_t k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        }
        if (!valid) {
            // Advancing one byte keeps the count defined: a cut-off E4 BD counts two units, while
            // the complete E4 BD A0 counts one.
            ++units;
            ++i;
            continue;
        }
        units += length == 4 ? 2 : 1; // a supplementary character is a surrogate pair
        i += length;
    }
    return units;
}

} // namespace Quorlin::Platform
