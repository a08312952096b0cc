#pragma once
// HMAC-SHA256, used to sign requests to the game's server.
#include "platform/crypto/Bytes.h"

#include <array>
#include <string>
#include <string_view>

namespace Quorlin::Platform {

class HmacSha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    static Digest Compute(ByteView key, ByteView message);
    // 64 lower-case hexadecimal digits.
    static std::string Hex(ByteView key, ByteView message);
    static std::string Hex(std::string_view key, std::string_view message) {
        return Hex(AsBytes(key), AsBytes(message));
    }

    // Compares two signatures in time independent of where they differ, so a verifier does not
    // leak how much of a forged signature was right.
    static bool ConstantTimeEquals(std::string_view a, std::string_view b);
};

} // namespace Quorlin::Platform
