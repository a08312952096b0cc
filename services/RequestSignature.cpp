#include "services/RequestSignature.h"

#include "platform/crypto/HmacSha256.h"

#include <cstdio>
#include <exception>

namespace Korvo::Netwrok {
namespace {

std::string Message(uint32_t s, std::string_view u, int32_t l, int64_t t, int64_t st) {
    std::string m = std::to_string(s);
    m.push_back('\n');
    m.append(u);
    m.push_back('\n');
    m.append(std::to_string(l));
    m.push_back('\n');
    m.append(std::to_string(t));
    m.push_back('\n');
    m.append(std::to_string(st));
    return m;
}

int LowerHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

constexpr std::size_t kSaltDigits = 8;
constexpr std::size_t kDigestDigits = 64;

} // namespace

std::string RequestSignature::Sign(uint32_t s, std::string_view u, int32_t l, int64_t t, int64_t st) {
    std::string mac;
    try {
        mac = Quorlin::Platform::HmacSha256::Hex(std::to_string(st), Message(s, u, l, t, st));
    } catch (const std::exception&) {
        return {};
    }
    char salt[kSaltDigits + 1];
    std::snprintf(salt, sizeof salt, "%08x", static_cast<unsigned>(s));
    return std::string(salt) + mac;
}

bool RequestSignature::Verify(std::string_view jms, std::string_view u, int64_t t, int64_t st) {
    if (jms.size() != kSaltDigits + kDigestDigits) return false;
    uint32_t s = 0;
    for (std::size_t i = 0; i < kSaltDigits; ++i) {
        const int v = LowerHexValue(jms[i]);
        if (v < 0) return false;
        s = (s << 4) | static_cast<uint32_t>(v);
    }
    const std::string expected = Sign(s, u, Utf16Length(u), t, st);
    if (expected.empty()) return false;
    return Quorlin::Platform::HmacSha256::ConstantTimeEquals(expected, jms);
}

int32_t RequestSignature::Utf16Length(std::string_view utf8) {
    int32_t units = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        }
        if (!valid) {
            ++units;
            ++i;
            continue;
        }
        units += length == 4 ? 2 : 1; // a supplementary character is a surrogate pair
        i += length;
    }
    return units;
}

} // namespace Korvo::Netwrok
