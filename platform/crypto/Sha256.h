#pragma once
// SHA-256 digests (request bodies are signed by their digest).
#include "platform/crypto/Bytes.h"

#include <string>

namespace Quorlin::Platform {

class Sha256 {
public:
    // 64 lower-case hexadecimal digits.
    static std::string Hex(ByteView data);
};

} // namespace Quorlin::Platform
