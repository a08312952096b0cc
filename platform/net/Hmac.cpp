/*
 * Computes an HMAC-SHA256 with OpenSSL and writes the digest out as lower-case hex.
 */
#include "platform/net/Hmac.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

namespace Quorlin::Platform {

std::string HmacSha256Hex(std::string_view key, std::string_view message) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // An empty key is legal for HMAC; OpenSSL wants a non-null pointer for it.
    static const unsigned char empty = 0;
    const void* keyData = key.empty() ? static_cast<const void*>(&empty) : key.data();
    if (HMAC(EVP_sha256(), keyData, static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(message.data()), message.size(), digest, &length) == nullptr) {
        // Failure shows only as an empty string; a successful result is never empty.
        return {};
    }
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high four bits come first, so byte 0xA7 becomes "a7".
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0xF]);
    }
    return out;
}

} // namespace Quorlin::Platform
