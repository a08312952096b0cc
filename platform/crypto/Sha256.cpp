/*
 * Hashes a buffer with SHA-256 in one OpenSSL call and returns it as hex.
 */
#include "platform/crypto/Sha256.h"

#include "platform/crypto/CryptoError.h"

#include <openssl/evp.h>

#include <array>

namespace Quorlin::Platform {

std::string Sha256::Hex(ByteView data) {
    std::array<std::uint8_t, 32> digest{};
    unsigned int length = 0;
    static const std::uint8_t empty = 0;
    // Empty input may carry a null pointer; the dummy replaces it while the length stays 0.
    if (EVP_Digest(data.empty() ? &empty : data.data(), data.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length != digest.size()) {
        throw CryptoError("SHA-256 failed");
    }
    return ToHex(digest);
}

} // namespace Quorlin::Platform
