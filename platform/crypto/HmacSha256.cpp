/*
 * Computes HMAC-SHA256 signatures with OpenSSL, prints them as hex and compares signature strings.
 * A failed or short result is thrown as CryptoError and never returned as a digest.
 */
#include "platform/crypto/HmacSha256.h"

#include "platform/crypto/CryptoError.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <limits>

namespace Quorlin::Platform {

HmacSha256::Digest HmacSha256::Compute(ByteView key, ByteView message) {
    // OpenSSL takes the key length as an int, so a larger size would not survive the cast below.
    if (key.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw CryptoError("HMAC key too long");
    }
    Digest digest{};
    unsigned int length = 0;
    // A null key pointer with length 0 is rejected by some library versions; use a dummy byte.
    static const std::uint8_t empty = 0;
    // The length passed on stays 0, so the dummy byte does not enter the result.
    const std::uint8_t* keyData = key.empty() ? &empty : key.data();
    const std::uint8_t* messageData = message.empty() ? &empty : message.data();
    if (HMAC(EVP_sha256(), keyData, static_cast<int>(key.size()), messageData, message.size(), digest.data(),
             &length) == nullptr ||
        length != digest.size()) {
        throw CryptoError("HMAC-SHA256 failed");
    }
    return digest;
}

std::string HmacSha256::Hex(ByteView key, ByteView message) {
    Digest digest = Compute(key, message);
    return ToHex(digest);
}

bool HmacSha256::ConstantTimeEquals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // CRYPTO_memcmp takes time by length, not by content. Two empty strings count as equal.
    return a.empty() || CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace Quorlin::Platform
