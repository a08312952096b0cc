/*
 * Builds a UUID string from four 32-bit draws of a per-thread random device, then fixes the
 * version and variant bits and prints the bytes as hex.
 */
#include "platform/core/Uuid.h"

#include <array>
#include <cstdint>
#include <random>

namespace Quorlin::Platform {

std::string Uuid::NewString() {
    thread_local std::random_device device;
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t r = device();
        for (size_t k = 0; k < 4; ++k) bytes[i + k] = static_cast<uint8_t>(r >> (8 * k));
    }
    // The version fills the high nibble, so 0xAB becomes 0x4B; the variant fills the top two bits,
    // so 0xFF becomes 0xBF.
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(36);
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out.push_back('-');
        out.push_back(kHex[bytes[i] >> 4]);
        out.push_back(kHex[bytes[i] & 0x0F]);
    }
    return out;
}

} // namespace Quorlin::Platform
