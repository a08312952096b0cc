/*
 * Builds and checks the signature of a request. Sign joins the fields in Message, computes the
 * HMAC over them and puts the salt in front; Verify reads that salt back with Salt, runs Sign
 * again with it and compares the whole strings. Sign reports failure as an empty string, which
 * Verify treats as a mismatch.
 */
#include "services/RequestSignature.h"

#include "platform/crypto/HmacSha256.h"
#include "platform/crypto/Sha256.h"

#include <cstdio>
#include <exception>

namespace Korvo::Netwrok {
namespace {

// Method and path come from a request line: visible ASCII only.
bool RequestLineText(std::string_view text) {
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F) return false;
    }
    return true;
}

// The order of the fields and the single "\n" between them are part of the signature: a change
// here invalidates what a differently built peer signs. No "\n" follows the digest.
std::string Message(uint32_t s, std::string_view u, int32_t l, int64_t t, int64_t st, const SignedRequest& request) {
    std::string m = std::to_string(s);
    m.push_back('\n');
    m.append(u);
    m.push_back('\n');
    m.append(std::to_string(l));
    m.push_back('\n');
    m.append(std::to_string(t));
    m.push_back('\n');
    m.append(std::to_string(st));
    m.push_back('\n');
    m.append(request.method);
    m.push_back('\n');
    m.append(request.path);
    m.push_back('\n');
    m.append(RequestSignature::BodyDigest(request.body));
    return m;
}

// Upper-case digits give -1, as Sign writes only lower-case ones.
int LowerHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

constexpr std::size_t kSaltDigits = 8;
constexpr std::size_t kDigestDigits = 64;

} // namespace

std::string RequestSignature::BodyDigest(std::string_view body) {
    return Quorlin::Platform::Sha256::Hex(Quorlin::Platform::AsBytes(body));
}

std::string RequestSignature::Sign(uint32_t s, std::string_view u, int32_t l, int64_t t, int64_t st,
                                   const SignedRequest& request) {
    if (request.method.empty() || !RequestLineText(request.method) || !RequestLineText(request.path)) return {};
    std::string mac;
    try {
        mac = Quorlin::Platform::HmacSha256::Hex(std::to_string(st), Message(s, u, l, t, st, request));
    } catch (const std::exception&) {
        return {};
    }
    char salt[kSaltDigits + 1];
    // The zero padding keeps the salt at eight digits, which Salt relies on to split the value:
    // 255 becomes "000000ff".
    std::snprintf(salt, sizeof salt, "%08x", static_cast<unsigned>(s));
    return std::string(salt) + mac;
}

std::optional<uint32_t> RequestSignature::Salt(std::string_view jms) {
    if (jms.size() != kSaltDigits + kDigestDigits) return std::nullopt;
    uint32_t s = 0;
    for (std::size_t i = 0; i < kSaltDigits; ++i) {
        const int v = LowerHexValue(jms[i]);
        if (v < 0) return std::nullopt;
        // The first digit ends up highest; eight digits of 4 bits fill the 32 bits exactly, so
        // nothing is shifted out.
        s = (s << 4) | static_cast<uint32_t>(v);
    }
    return s;
}

bool RequestSignature::Verify(std::string_view jms, std::string_view u, int64_t t, int64_t st,
                              const SignedRequest& request) {
    const auto s = Salt(jms);
    if (!s) return false;
    // The length is recounted from u, so a signer that passed any other l gets a different MAC and
    // fails here.
    const std::string expected = Sign(*s, u, Utf16Length(u), t, st, request);
    if (expected.empty()) return false;
    return Quorlin::Platform::HmacSha256::ConstantTimeEquals(expected, jms);
}

int32_t RequestSignature::Utf16Length(std::string_view utf8) {
    int32_t units = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        // The lead byte gives the sequence length: 0xC3 >> 5 is 6, so two bytes. 0 marks a byte
        // that cannot start a sequence, such as a lone continuation byte.
        const std::size_t length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool valid = length > 0 && i + length <= utf8.size();
        for (std::size_t k = 1; valid && k < length; ++k) {
            valid = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        }
        if (!valid) {
            ++units;
            // Only one byte is skipped, so the next may start a valid character: E2 82 41 counts
            // as three units.
            ++i;
            continue;
        }
        units += length == 4 ? 2 : 1; // a supplementary character is a surrogate pair
        i += length;
    }
    return units;
}

} // namespace Korvo::Netwrok
