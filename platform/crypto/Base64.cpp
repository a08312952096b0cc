/*
 * Converts between bytes and padded Base64 text, three bytes to four characters at a time. Both
 * directions pack a group into a 24-bit integer and split it again. The decoder's lookup table is
 * built at compile time from the encoder's alphabet, so the two cannot drift apart.
 */
#include "platform/crypto/Base64.h"

#include <array>

namespace Quorlin::Platform {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr std::array<int8_t, 256> MakeValues() {
    std::array<int8_t, 256> values{};
    // -1 marks a character outside the alphabet. '=' is one of them, so padding in an unexpected
    // place fails the lookup in Decode.
    for (auto& v : values)
        v = -1;
    for (int i = 0; i < 64; ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return values;
}

constexpr std::array<int8_t, 256> kValues = MakeValues();

} // namespace

std::string Base64::Encode(ByteView bytes) {
    std::string out;
    out.reserve(EncodedSize(bytes.size()));
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = (uint32_t{bytes[i]} << 16) | (uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(kAlphabet[(n >> 6) & 63]);
        out.push_back(kAlphabet[n & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    // One or two bytes are left: "M" becomes "TQ==" and "Ma" becomes "TWE=".
    if (rest > 0) {
        uint32_t n = uint32_t{bytes[i]} << 16;
        if (rest == 2) n |= uint32_t{bytes[i + 1]} << 8;
        out.push_back(kAlphabet[(n >> 18) & 63]);
        out.push_back(kAlphabet[(n >> 12) & 63]);
        out.push_back(rest == 2 ? kAlphabet[(n >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

std::optional<Bytes> Base64::Decode(std::string_view text) {
    // Empty text passes this test and decodes to an empty buffer.
    if (text.size() % 4 != 0) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::size_t pad = 0;
        // "TWE=" has a pad of 1 and "TQ==" of 2. A '=' in third place followed by another
        // character is not counted, so the lookup refuses it.
        if (last) pad = (text[i + 3] == '=') + (text[i + 3] == '=' && text[i + 2] == '=');
        uint32_t n = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Padding counts as zero bits, which keeps n at 24 bits. "TQ==" gives 0x4D0000, while
            // "TR==" gives 0x4D1000 and is refused for its stray bit.
            const int8_t v = k >= 4 - pad ? 0 : kValues[static_cast<unsigned char>(text[i + k])];
            if (v < 0) return std::nullopt;
            n = (n << 6) | static_cast<uint32_t>(v);
        }
        // Bits below the last byte must be zero: one text per byte string.
        if ((pad == 1 && (n & 0xff) != 0) || (pad == 2 && (n & 0xffff) != 0)) return std::nullopt;
        out.push_back(static_cast<uint8_t>(n >> 16));
        if (pad < 2) out.push_back(static_cast<uint8_t>(n >> 8));
        if (pad < 1) out.push_back(static_cast<uint8_t>(n));
    }
    return out;
}

} // namespace Quorlin::Platform
