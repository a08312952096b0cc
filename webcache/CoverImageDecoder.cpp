#include "webcache/CoverImageDecoder.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "platform/core/AppPaths.h"
#include "platform/core/AtomicFile.h"

namespace Korvo::WebCache {

namespace {

uint32_t BigEndian32(const std::string& b, size_t at) {
    return (uint32_t{static_cast<unsigned char>(b[at])} << 24) |
           (uint32_t{static_cast<unsigned char>(b[at + 1])} << 16) |
           (uint32_t{static_cast<unsigned char>(b[at + 2])} << 8) | uint32_t{static_cast<unsigned char>(b[at + 3])};
}

// The size a PNG says it has, when the bytes start like one; refused before any decoding.
bool PngTooLarge(const std::string& bytes) {
    static constexpr char kSignature[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (bytes.size() < 24 || bytes.compare(0, 8, std::string(kSignature, 8)) != 0) return false;
    const uint32_t w = BigEndian32(bytes, 16), h = BigEndian32(bytes, 20);
    return w > static_cast<uint32_t>(CoverImageLimits::kMaxSide) ||
           h > static_cast<uint32_t>(CoverImageLimits::kMaxSide);
}

// Covers are PNG or JPEG; anything else is refused before the image library sees it.
bool KnownFormat(const std::string& bytes) {
    static constexpr char kPng[8] = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
    if (bytes.size() >= 8 && bytes.compare(0, 8, std::string(kPng, 8)) == 0) return true;
    return bytes.size() >= 3 && bytes[0] == '\xFF' && bytes[1] == '\xD8' && bytes[2] == '\xFF';
}

} // namespace

std::shared_ptr<const Quorlin::Platform::Sprite> DecodeCoverImage(const std::string& name, const std::string& bytes,
                                                                  std::string& error) {
    if (bytes.empty()) {
        error = "empty image";
        return nullptr;
    }
    if (static_cast<int64_t>(bytes.size()) > CoverImageLimits::kMaxBytes) {
        error = "image of " + std::to_string(bytes.size()) + " bytes is too large";
        return nullptr;
    }
    if (!KnownFormat(bytes)) {
        error = "not a PNG or JPEG image";
        return nullptr;
    }
    if (PngTooLarge(bytes)) {
        error = "image larger than " + std::to_string(CoverImageLimits::kMaxSide) + " pixels a side";
        return nullptr;
    }
    // The engine's loader reads files: the bytes go to a scratch file of this call alone.
    static std::atomic<uint64_t> counter{0};
    const std::filesystem::path file =
        Quorlin::Platform::AppPaths::TemporaryDir() /
        ("cover-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".img");
    std::string writeError;
    if (!Quorlin::Platform::WriteFileAtomically(file, bytes, writeError, 0600)) {
        error = "cannot stage image: " + writeError;
        return nullptr;
    }
    auto sprite = Quorlin::Platform::LoadSpriteFile(name, file.string(), error);
    if (sprite && (sprite->Width() > CoverImageLimits::kMaxSide || sprite->Height() > CoverImageLimits::kMaxSide)) {
        error = "image larger than " + std::to_string(CoverImageLimits::kMaxSide) + " pixels a side";
        sprite.reset();
    }
    if (sprite) sprite->Pixels(); // decoded here, not when first drawn on the main thread
    std::error_code ec;
    std::filesystem::remove(file, ec);
    return sprite;
}

} // namespace Korvo::WebCache
