/*
 * Turns PNG or JPEG bytes into an RGBA sprite, with checks that run before SDL_image sees the
 * data. The byte count is checked first, then the signature, then the width and height read
 * straight from the header, and the decoded surface must match that size. Failures come back as a
 * null sprite with a message. The async form runs the same decode as a worker job and hands sprite
 * and message back together.
 */
#include "platform/engine/ImageBytes.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/core/WorkerPool.h"

#include <algorithm>
#include <cstring>

namespace Quorlin::Platform {

namespace {
// Both formats store their numbers most significant byte first, so bytes 00 00 08 00 give 2048.
uint32_t Be32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
uint32_t Be16(const unsigned char* p) {
    return (uint32_t{p[0]} << 8) | uint32_t{p[1]};
}

// The 24 bytes are the 8-byte signature, the IHDR chunk's length and type, then width and height,
// four bytes each.
bool PngSize(std::string_view bytes, int& w, int& h) {
    if (bytes.size() < 24) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (Be32(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
    const uint32_t width = Be32(p + 16), height = Be32(p + 20);
    // Above 0x7fffffff the casts to int below would not keep the value.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff) return false;
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}

// Walks the JPEG's segments (a loop over lengths, never recursion) to its start-of-frame.
bool JpegSize(std::string_view bytes, int& w, int& h) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    // Starts after the two-byte start-of-image marker, which SniffImageFormat has matched.
    size_t i = 2;
    while (i + 4 <= n) {
        if (p[i] != 0xFF) return false;
        const unsigned char marker = p[i + 1];
        if (marker == 0xFF) {
            ++i; // fill byte
            continue;
        }
        // These markers stand alone, with no length field to skip by.
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            i += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false; // image data or end before a frame
        const size_t length = Be16(p + i + 2);
        if (length < 2) return false;
        // C4, C8 and CC lie in the frame range but do not start a frame.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Marker, length, precision, height and width take 2 + 2 + 1 + 2 + 2 = 9 bytes.
            if (i + 9 > n) return false;
            h = static_cast<int>(Be16(p + i + 5));
            w = static_cast<int>(Be16(p + i + 7));
            return w > 0 && h > 0;
        }
        // The length counts its own two bytes but not the marker: a segment at 2 with length 16
        // leads to 20. The minimum of 2 checked above means the walk moves on each time.
        i += 2 + length;
    }
    return false;
}
} // namespace

ImageFormat SniffImageFormat(std::string_view bytes) {
    static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPng, 8) == 0) return ImageFormat::Png;
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF)
        return ImageFormat::Jpeg;
    return ImageFormat::Unknown;
}

bool ImageHeaderSize(std::string_view bytes, int& width, int& height) {
    switch (SniffImageFormat(bytes)) {
    case ImageFormat::Png:
        return PngSize(bytes, width, height);
    case ImageFormat::Jpeg:
        return JpegSize(bytes, width, height);
    case ImageFormat::Unknown:
        break;
    }
    return false;
}

std::shared_ptr<const Sprite> DecodeImageBytes(std::string name, std::string_view bytes, const ImageLimits& limits,
                                               std::string& error) {
    if (bytes.size() > limits.maxBytes) {
        error =
            "image of " + std::to_string(bytes.size()) + " bytes, above the cap of " + std::to_string(limits.maxBytes);
        return nullptr;
    }
    const ImageFormat format = SniffImageFormat(bytes);
    if (format == ImageFormat::Unknown) {
        error = "not a PNG or JPEG image";
        return nullptr;
    }
    // A caller can lower the side cap but not raise it past SpriteCache::kMaxSide.
    const int maxSide = std::min(limits.maxSide, SpriteCache::kMaxSide);
    int w = 0, h = 0;
    if (!ImageHeaderSize(bytes, w, h)) {
        error = "image header unreadable";
        return nullptr;
    }
    if (w > maxSide || h > maxSide) {
        error = "image of " + std::to_string(w) + "x" + std::to_string(h) + ", above the cap of " +
                std::to_string(maxSide) + " per side";
        return nullptr;
    }
    // A failed decode leaves its message in SDL's per-thread storage, which SDL frees only for
    // threads it started itself; on a worker of ours it would be lost when the pool stops.
    struct WorkerTlsCleanup {
        // Runs on each return below, after the error text has been copied into `error`.
        ~WorkerTlsCleanup() {
            if (WorkerPool::Instance().IsWorkerThread()) SDL_TLSCleanup();
        }
    } tlsCleanup;
    // SDL reads the caller's bytes in place, so they must stay alive until the decode ends.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        error = std::string("cannot read the image bytes: ") + SDL_GetError();
        return nullptr;
    }
    // Decoded as the format its bytes show, never by guessing from other loaders.
    SDL_Surface* loaded = IMG_LoadTyped_RW(rw, 1, format == ImageFormat::Png ? "PNG" : "JPG");
    // The 1 passed above made SDL_image close rw, on failure too.
    if (!loaded) {
        error = std::string("cannot decode the image: ") + IMG_GetError();
        return nullptr;
    }
    // The header was checked; the decoder's own answer must agree with it.
    if (loaded->w != w || loaded->h != h) {
        SDL_FreeSurface(loaded);
        error = "image size differs from its header";
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = std::string("cannot convert the image: ") + SDL_GetError();
        return nullptr;
    }
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        // Rows are copied one by one because the surface's pitch may be wider than w * 4 bytes.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        std::copy(row, row + static_cast<ptrdiff_t>(w) * 4, px.begin() + static_cast<ptrdiff_t>(y) * w * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return std::make_shared<const Sprite>(std::move(name), w, h, std::move(px));
}

Task<DecodedImage> DecodeImageBytesAsync(std::string name, std::string bytes, ImageLimits limits) {
    // A named task, not a temporary: g++ 12 may destroy an awaited temporary twice.
    Task<DecodedImage> decode = RunOnWorker([name = std::move(name), bytes = std::move(bytes), limits]() mutable {
        DecodedImage out;
        // The sprite owns its pixels, so the bytes can go when the job does.
        out.sprite = DecodeImageBytes(std::move(name), bytes, limits, out.error);
        return out;
    });
    co_return co_await decode;
}

} // namespace Quorlin::Platform
