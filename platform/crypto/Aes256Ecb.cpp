/*
 * Encrypts and decrypts whole buffers with AES-256 in ECB mode through OpenSSL's EVP interface.
 * Both public methods share one helper, which checks the key and input lengths, feeds the input in
 * slices and trims the output to the bytes really written. Failures surface as CryptoError, and
 * the unique_ptr frees the cipher context on each way out.
 */
#include "platform/crypto/Aes256Ecb.h"

#include "platform/crypto/CryptoError.h"

#include <openssl/evp.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace Quorlin::Platform {
namespace {

struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

// The library takes int lengths; feed large inputs in slices well below that limit.
constexpr std::size_t SliceSize = std::size_t{1} << 30;

Bytes Run(ByteView input, ByteView key, bool pkcs7Padding, bool encrypt) {
    if (key.size() != Aes256Ecb::KeySize) {
        throw CryptoError("AES-256 key must be 32 bytes, got " + std::to_string(key.size()));
    }
    // PKCS#7 adds a full block even to aligned or empty plaintext, so padded ciphertext has at
    // least one block.
    if (!encrypt && pkcs7Padding && (input.empty() || input.size() % Aes256Ecb::BlockSize != 0)) {
        throw CryptoError("AES-256-ECB input length " + std::to_string(input.size()) +
                          " is not a non-zero multiple of 16");
    }
    // Applies in both directions. Empty input passes and gives an empty result.
    if (!pkcs7Padding && input.size() % Aes256Ecb::BlockSize != 0) {
        throw CryptoError("AES-256-ECB input length " + std::to_string(input.size()) +
                          " is not a multiple of 16 and no padding was requested");
    }
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx) {
        throw CryptoError("cannot create cipher context");
    }
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_256_ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(ctx.get(), pkcs7Padding ? 1 : 0) != 1) {
        throw CryptoError("cannot initialise AES-256-ECB");
    }
    // The spare block leaves room for padding: 16 bytes of plaintext encrypt to 32, while 5
    // encrypt to 16 and the rest is cut off at the end.
    Bytes out(input.size() + Aes256Ecb::BlockSize);
    std::size_t written = 0;
    for (std::size_t offset = 0; offset < input.size(); offset += SliceSize) {
        const std::size_t n = std::min(SliceSize, input.size() - offset);
        int produced = 0;
        if (EVP_CipherUpdate(ctx.get(), out.data() + written, &produced, input.data() + offset, static_cast<int>(n)) !=
            1) {
            throw CryptoError("AES-256-ECB failed");
        }
        // Advances by what was produced, not by what was fed in, because the cipher may hold back
        // a block until the final call.
        written += static_cast<std::size_t>(produced);
    }
    int produced = 0;
    // Writes the padded last block when encrypting; when decrypting with padding, it checks and
    // strips the padding of the block held back.
    if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &produced) != 1) {
        throw CryptoError(encrypt ? "AES-256-ECB failed" : "AES-256-ECB bad padding (wrong key or damaged data)");
    }
    written += static_cast<std::size_t>(produced);
    out.resize(written);
    return out;
}

} // namespace

Bytes Aes256Ecb::Encrypt(ByteView plain, ByteView key, bool pkcs7Padding) {
    return Run(plain, key, pkcs7Padding, true);
}

Bytes Aes256Ecb::Decrypt(ByteView cipher, ByteView key, bool pkcs7Padding) {
    return Run(cipher, key, pkcs7Padding, false);
}

} // namespace Quorlin::Platform
