#pragma once
// Base64 (the standard alphabet, with padding) for binary data carried inside JSON documents:
// the replay inside a result report. Decoding is strict: a character outside the alphabet, a
// length that is not a multiple of four or padding anywhere but the end is refused, so one
// encoded form stands for one byte string.
#include "platform/crypto/Bytes.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Quorlin::Platform {

class Base64 {
public:
    static std::string Encode(ByteView bytes);
    // None when `text` is not canonical base64.
    static std::optional<Bytes> Decode(std::string_view text);
    // The encoded length of `bytes` bytes.
    static constexpr std::size_t EncodedSize(std::size_t bytes) { return (bytes + 2) / 3 * 4; }
};

} // namespace Quorlin::Platform
