/*
 * Converts content files between their stored and plain form, taking both the AES key and a
 * one-byte XOR mask from the file name. Encrypting masks the bytes, then pads and encrypts;
 * decrypting undoes these steps in reverse. The text variant also repairs invalid UTF-8, and the
 * async variants run the same synchronous code on a worker. No state is kept between calls, so the
 * two directions only have to agree on the exact name.
 */
#include "content/fetch/DecryptorUtils.h"

#include <cstring>

#include "platform/crypto/Aes256Ecb.h"
#include "platform/crypto/Md5.h"
#include "platform/core/WorkerPool.h"

namespace Korvo::Game {
namespace {

using Quorlin::Platform::Aes256Ecb;

// Length of the well-formed UTF-8 sequence at text[i], 0 when the bytes there are not one.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char lo = 0x80, hi = 0xbf; // allowed range of the second byte
    if (b0 < 0x80) {
        return 1;
    } else if (b0 >= 0xc2 && b0 <= 0xdf) {
        length = 2;
    } else if (b0 >= 0xe0 && b0 <= 0xef) {
        length = 3;
        if (b0 == 0xe0) lo = 0xa0; // no overlong forms
        if (b0 == 0xed) hi = 0x9f; // no surrogates
    } else if (b0 >= 0xf0 && b0 <= 0xf4) {
        length = 4;
        if (b0 == 0xf0) lo = 0x90;
        if (b0 == 0xf4) hi = 0x8f; // nothing above U+10FFFF
    } else {
        // Bytes 0x80 to 0xbf can only continue a sequence, 0xc0 and 0xc1 could only begin overlong
        // forms, and 0xf5 upwards would exceed U+10FFFF.
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, which also keeps the loop below
    // inside the view.
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto b = static_cast<unsigned char>(text[i + k]);
        const unsigned char min = k == 1 ? lo : 0x80;
        const unsigned char max = k == 1 ? hi : 0xbf;
        if (b < min || b > max) return 0;
    }
    return length;
}

std::string ToValidUtf8(std::string text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) break;
        i += n;
    }
    if (i == text.size()) return text; // the usual case: already valid

    std::string out = text.substr(0, i);
    out.reserve(text.size() + 16);
    while (i < text.size()) {
        const std::size_t n = Utf8SequenceLength(text, i);
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is skipped, so decoding can pick up again at the very next one: E2 82
            // 41 fails at E2 and at 82, then yields two replacement characters followed by "A".
            ++i;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}

void XorInPlace(DecryptorUtils::Bytes& data, std::uint8_t b) {
    // A word at a time: music files are megabytes, and a byte loop costs more than the AES pass.
    if (b == 0) return;
    // The multiplication repeats b in all eight bytes, 0x5a becoming 0x5a5a5a5a5a5a5a5a, so byte
    // order does not matter. The memcpy calls below allow p + i to be unaligned.
    const std::uint64_t mask = 0x0101010101010101ull * b;
    std::uint8_t* p = data.data();
    const std::size_t n = data.size();
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        w ^= mask;
        std::memcpy(p + i, &w, 8);
    }
    for (; i < n; ++i)
        p[i] ^= b;
}

// The hex digits themselves are the key, not the 16 digest bytes they spell; that gives the 32
// bytes AES-256 needs.
DecryptorUtils::Bytes KeyFor(std::string_view fileName) {
    return Quorlin::Platform::ToBytes(DecryptorUtils::GetMD5Hash(fileName));
}

} // namespace

std::string DecryptorUtils::GetMD5Hash(std::string_view input) {
    return Quorlin::Platform::Md5::Hex(input);
}

std::uint8_t DecryptorUtils::XorByteFor(std::string_view fileName) {
    // Unsigned so that an absurdly long name wraps instead of overflowing; only the low 8 bits
    // matter and they are the same either way.
    std::uint32_t sum = 0;
    std::size_t i = 0;
    while (i < fileName.size()) {
        const std::size_t n = Utf8SequenceLength(fileName, i);
        if (n == 1) {
            sum += static_cast<unsigned char>(fileName[i]);
        } else {
            // Added once per multi-byte character, not once per byte: "é.bpm" gives 63 + 46 + 98 +
            // 112 + 109 = 428, and the low 8 bits are 172.
            sum += static_cast<unsigned char>('?');
        }
        i += n == 0 ? 1 : n;
    }
    return static_cast<std::uint8_t>(sum & 0xffu);
}

DecryptorUtils::Bytes DecryptorUtils::DecryptedAES256Data(ByteView data, ByteView key, CipherMode cipherMode,
                                                          PaddingMode paddingMode) {
    (void)cipherMode; // ECB is the only mode the format uses
    return Aes256Ecb::Decrypt(data, key, paddingMode == PaddingMode::PKCS7);
}

DecryptorUtils::Bytes DecryptorUtils::EncryptedAES256Data(ByteView data, ByteView key, CipherMode cipherMode,
                                                          PaddingMode paddingMode) {
    (void)cipherMode;
    return Aes256Ecb::Encrypt(data, key, paddingMode == PaddingMode::PKCS7);
}

DecryptorUtils::Bytes DecryptorUtils::Decryptor(std::string_view fileName, ByteView cryptedDataBytes) {
    // The padding was added after the XOR and is not masked itself, so it has to be checked and
    // removed here before the mask is undone.
    Bytes plain = DecryptedAES256Data(cryptedDataBytes, KeyFor(fileName), CipherMode::ECB, PaddingMode::PKCS7);
    XorInPlace(plain, XorByteFor(fileName));
    return plain;
}

std::string DecryptorUtils::DecryptorToString(std::string_view fileName, ByteView cryptedDataBytes) {
    return ToValidUtf8(Quorlin::Platform::ToString(Decryptor(fileName, cryptedDataBytes)));
}

DecryptorUtils::Bytes DecryptorUtils::Encryptor(std::string_view fileName, ByteView plainDataBytes) {
    Bytes xored(plainDataBytes.begin(), plainDataBytes.end());
    XorInPlace(xored, XorByteFor(fileName));
    return EncryptedAES256Data(xored, KeyFor(fileName), CipherMode::ECB, PaddingMode::PKCS7);
}

Quorlin::Platform::Task<DecryptorUtils::Bytes> DecryptorUtils::DecryptorAsync(std::string fileName,
                                                                             Bytes cryptedDataBytes) {
    // The closure owns the name and the data, so the views passed to Decryptor stay valid for as
    // long as the job runs.
    auto work = [name = std::move(fileName), data = std::move(cryptedDataBytes)]() {
        return Decryptor(name, data);
    };
    auto task = Quorlin::Platform::RunOnWorker(std::move(work));
    co_return co_await task;
}

Quorlin::Platform::Task<std::string> DecryptorUtils::DecryptorToStringAsync(std::string fileName,
                                                                           Bytes cryptedDataBytes) {
    auto work = [name = std::move(fileName), data = std::move(cryptedDataBytes)]() {
        return DecryptorToString(name, data);
    };
    auto task = Quorlin::Platform::RunOnWorker(std::move(work));
    co_return co_await task;
}

} // namespace Korvo::Game
