#pragma once
// The content file format of beatmaps (.bpm) and music (.bpmd).
//
// A file carries its key in its own name: the AES-256 key is the 32 ASCII characters of the
// lower-case hex MD5 of the name's UTF-8 bytes, and every plain byte is XORed with the low 8 bits
// of the name's ASCII byte sum (non-ASCII characters count as '?'). Encrypted = AES-256-ECB with
// PKCS#7 padding of (plain XOR b). No key is stored anywhere.
//
// The name is the last segment of the file's URL, extension included, after unescaping (see
// URIHelper::GetFileName). Renaming a file therefore makes it undecryptable.
#include "platform/core/Task.h"
#include "platform/crypto/Bytes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Korvo::Game {

enum class CipherMode { ECB };
enum class PaddingMode { PKCS7, None };

class DecryptorUtils {
public:
    using Bytes = Quorlin::Platform::Bytes;
    using ByteView = Quorlin::Platform::ByteView;

    // Throws Quorlin::Platform::CryptoError when the data does not decrypt with the name's key
    // (wrong name, damaged or truncated data): a padding error, never garbage handed on.
    static Bytes Decryptor(std::string_view fileName, ByteView cryptedDataBytes);
    // The same, decoded as UTF-8 text. Invalid sequences become U+FFFD, as a text decoder would,
    // so the result is always valid UTF-8.
    static std::string DecryptorToString(std::string_view fileName, ByteView cryptedDataBytes);

    // The same two on a worker thread, resuming the awaiter on the main thread with the result or
    // the CryptoError. The data are moved to the worker, not copied.
    static Quorlin::Platform::Task<Bytes> DecryptorAsync(std::string fileName, Bytes cryptedDataBytes);
    static Quorlin::Platform::Task<std::string> DecryptorToStringAsync(std::string fileName, Bytes cryptedDataBytes);
    // The inverse, for the content tool and the server: XOR first, then encrypt.
    static Bytes Encryptor(std::string_view fileName, ByteView plainDataBytes);

    // Lower-case hex MD5 of the input's UTF-8 bytes.
    static std::string GetMD5Hash(std::string_view input);

    static Bytes DecryptedAES256Data(ByteView data, ByteView key, CipherMode cipherMode, PaddingMode paddingMode);
    static Bytes EncryptedAES256Data(ByteView data, ByteView key, CipherMode cipherMode, PaddingMode paddingMode);

    // The low 8 bits of the name's ASCII byte sum: each character (code point) is one byte, those
    // outside ASCII and undecodable bytes count as '?'.
    static std::uint8_t XorByteFor(std::string_view fileName);
};

} // namespace Korvo::Game
