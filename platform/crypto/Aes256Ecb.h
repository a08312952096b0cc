#pragma once
// AES with a 256-bit key in ECB mode. ECB is what the content file format uses; it is not a
// general-purpose choice for new formats.
#include "platform/crypto/Bytes.h"

namespace Quorlin::Platform {

class Aes256Ecb {
public:
    static constexpr std::size_t KeySize = 32;
    static constexpr std::size_t BlockSize = 16;

    // With padding (the default) the input may have any length and is padded with PKCS#7; without
    // it the input must be a whole number of blocks.
    // Throws CryptoError for a key that is not 32 bytes or an input that cannot be processed.
    static Bytes Encrypt(ByteView plain, ByteView key, bool pkcs7Padding = true);

    // Throws CryptoError for a key that is not 32 bytes, an input that is not a whole, non-empty
    // number of blocks (any number, including none, without padding) or bad padding (wrong key
    // or damaged data).
    static Bytes Decrypt(ByteView cipher, ByteView key, bool pkcs7Padding = true);
};

} // namespace Quorlin::Platform
