#pragma once
// Byte buffers shared by the crypto, compression and file helpers.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Platform {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

inline ByteView AsBytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

inline Bytes ToBytes(std::string_view text) {
    auto view = AsBytes(text);
    return {view.begin(), view.end()};
}

inline std::string ToString(ByteView bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Lower-case hexadecimal, two digits per byte in byte order.
std::string ToHex(ByteView bytes);

} // namespace Quorlin::Platform
