#pragma once
// Sprites from image bytes (covers downloaded or read from a cache): PNG and JPEG, with caps on
// the size of the bytes and on the picture's sides, checked from the header before anything is
// decoded, so a small file that claims 8192x8192 pixels (256 MiB of RGBA) is refused unread.
//
// DecodeImageBytes is safe on any thread (a worker); the sprite it makes is immutable, and the
// renderer turns it into a texture on the main thread the first time it is drawn, so there is no
// separate upload step. DecodeImageBytesAsync runs the decode on the worker pool and resumes on
// the main thread.
#include "platform/core/Task.h"
#include "platform/engine/Sprite.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Platform {

struct ImageLimits {
    size_t maxBytes = size_t{8} << 20;
    int maxSide = 2048; // covers: 2048x2048 RGBA is 16 MiB
};

enum class ImageFormat { Unknown, Png, Jpeg };

// The format from the first bytes.
ImageFormat SniffImageFormat(std::string_view bytes);
// The picture's size from its header (PNG IHDR, JPEG start-of-frame); false when not found.
bool ImageHeaderSize(std::string_view bytes, int& width, int& height);

// A sprite named `name`, or null with the reason in `error` (too many bytes, not PNG/JPEG, a
// side above the cap, undecodable).
std::shared_ptr<const Sprite> DecodeImageBytes(std::string name, std::string_view bytes, const ImageLimits& limits,
                                               std::string& error);

struct DecodedImage {
    std::shared_ptr<const Sprite> sprite; // null on failure
    std::string error;
};
// The same on a worker; the bytes are moved into the job.
Task<DecodedImage> DecodeImageBytesAsync(std::string name, std::string bytes, ImageLimits limits = {});

} // namespace Quorlin::Platform
