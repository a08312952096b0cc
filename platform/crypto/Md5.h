#pragma once
// MD5 digests. Only for naming and key derivation of content files, never for security.
#include "platform/crypto/Bytes.h"

#include <array>
#include <string>
#include <string_view>

namespace Quorlin::Platform {

class Md5 {
public:
    using Digest = std::array<std::uint8_t, 16>;

    static Digest Compute(ByteView data);
    // 32 lower-case hexadecimal digits.
    static std::string Hex(ByteView data);
    static std::string Hex(std::string_view text) { return Hex(AsBytes(text)); }
};

} // namespace Quorlin::Platform
