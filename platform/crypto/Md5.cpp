/*
 * Computes MD5 digests in one OpenSSL call, and also defines the ToHex declared in Bytes.h, which
 * the HMAC and SHA-256 helpers use as well.
 */
#include "platform/crypto/Md5.h"

#include "platform/crypto/CryptoError.h"

#include <openssl/evp.h>

namespace Quorlin::Platform {

std::string ToHex(ByteView bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        // High nibble first, and leading zeros are kept: 0x0A prints as "0a".
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0x0f]);
    }
    return out;
}

Md5::Digest Md5::Compute(ByteView data) {
    Digest digest{};
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
        length != digest.size()) {
        throw CryptoError("MD5 digest failed");
    }
    return digest;
}

std::string Md5::Hex(ByteView data) {
    Digest digest = Compute(data);
    return ToHex(digest);
}

} // namespace Quorlin::Platform
