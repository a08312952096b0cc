/*
 * Makes, stores and loads images as RGBA bytes, four per pixel with the top row first. Sprites are
 * either drawn from a coverage function, or read from a file and kept by name in the cache. A PNG
 * with a sound header yields a sprite that knows its size at once but decodes its pixels on first
 * use; other images are decoded while loading. Pixels is the gate to that delayed decoding, and
 * AlphaAt goes through it, so callers see both kinds alike.
 */
#include "platform/engine/Sprite.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/engine/AssetPath.h"
#include "platform/engine/Engine.h"

namespace Quorlin::Platform {

namespace {
// Clamps before scaling, so out-of-range colours saturate and do not wrap. 0.5 gives 127.5, which
// rounds to 128.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

std::shared_ptr<const Sprite> Generate(std::string name, int w, int h, Color color,
                                       float (*coverage)(float x, float y, int w, int h, float r), float r) {
    w = std::clamp(w, 1, SpriteCache::kMaxSide);
    h = std::clamp(h, 1, SpriteCache::kMaxSide);
    std::vector<uint8_t> px(static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Samples at the pixel's centre, hence the half. Coverage scales only alpha; the
            // colour channels stay the same even where the pixel is fully transparent.
            const float cov = coverage(x + 0.5f, y + 0.5f, w, h, r);
            uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
            p[0] = Channel(color.r);
            p[1] = Channel(color.g);
            p[2] = Channel(color.b);
            p[3] = Channel(color.a * cov);
        }
    }
    return std::make_shared<const Sprite>(std::move(name), w, h, std::move(px));
}

float RoundedCoverage(float x, float y, int w, int h, float r) {
    r = std::clamp(r, 0.0f, std::min(w, h) * 0.5f);
    // The nearest point of the rectangle inset by r; a pixel is covered when it lies within r of
    // it. In a 10 by 10 circle with r 5 that point is always (5, 5): the corner centre (0.5, 0.5)
    // has squared distance 40.5, above 25, and stays empty, while (0.5, 4.5) has 20.5 and is
    // filled. With r 0 every pixel is covered.
    const float cx = std::clamp(x, r, w - r);
    const float cy = std::clamp(y, r, h - r);
    const float dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r ? 1.0f : 0.0f;
}
} // namespace

Sprite::Sprite(std::string name, int width, int height, std::vector<uint8_t> rgba)
    : _name(std::move(name)), _width(width), _height(height), _rgba(std::move(rgba)) {
    // Pads with zeros or cuts, so the buffer holds exactly width * height * 4 bytes, which the
    // indexing in AlphaAt relies on.
    _rgba.resize(static_cast<size_t>(std::max(0, _width)) * static_cast<size_t>(std::max(0, _height)) * 4);
}

Sprite::Sprite(std::string name, int width, int height, std::string path)
    : _name(std::move(name)), _width(width), _height(height), _path(std::move(path)) {}

const std::vector<uint8_t>& Sprite::Pixels() const {
    // Decodes once even when several threads ask together; the others wait until the pixels are
    // ready.
    if (!_path.empty()) std::call_once(_decodeOnce, [this] { Decode(); });
    return _rgba;
}

float Sprite::AlphaAt(float u, float v) const {
    // The range test is written as a negation so that NaN coordinates also give 0.
    if (_width <= 0 || _height <= 0 || !(u >= 0 && u <= 1 && v >= 0 && v <= 1)) return 0;
    const std::vector<uint8_t>& rgba = Pixels();
    const int x = std::min(_width - 1, static_cast<int>(u * _width));
    // v runs from the bottom while rows are stored from the top. At height 4, v = 1 gives row 0,
    // and v = 0 gives 4, which the minimum brings back to row 3.
    const int y = std::min(_height - 1, static_cast<int>((1.0f - v) * _height));
    return rgba[(static_cast<size_t>(y) * static_cast<size_t>(_width) + static_cast<size_t>(x)) * 4 + 3] / 255.0f;
}

std::shared_ptr<const Sprite> Sprite::Solid(std::string name, int width, int height, Color color) {
    return Generate(std::move(name), width, height, color, [](float, float, int, int, float) { return 1.0f; }, 0);
}

std::shared_ptr<const Sprite> Sprite::RoundedRect(std::string name, int width, int height, float radius, Color color) {
    return Generate(std::move(name), width, height, color, RoundedCoverage, radius);
}

std::shared_ptr<const Sprite> Sprite::Circle(std::string name, int diameter, Color color) {
    return Generate(std::move(name), diameter, diameter, color, RoundedCoverage, diameter * 0.5f);
}

SpriteCache& SpriteCache::Instance() {
    static SpriteCache cache;
    return cache;
}

void SpriteCache::Register(std::shared_ptr<const Sprite> sprite) {
    // A sprite of the same name is replaced in the cache; holders of the old one keep it alive
    // through their shared pointer.
    if (sprite) _sprites[sprite->Name()] = std::move(sprite);
}

std::shared_ptr<const Sprite> SpriteCache::Find(std::string_view name) const {
    auto it = _sprites.find(std::string(name));
    return it != _sprites.end() ? it->second : nullptr;
}

std::shared_ptr<const Sprite> SpriteCache::Get(std::string_view name) {
    // Registered sprites are found here first and so take precedence over a file of the same name.
    if (auto it = _sprites.find(std::string(name)); it != _sprites.end()) return it->second;
    std::string error;
    // Checked before the name becomes part of a file path; names already in the cache do not pass
    // through it.
    if (!IsSafeAssetName(name)) {
        Log::Tagged("SpriteCache", "refused sprite name " + std::string(name));
        return nullptr;
    }
    const auto path = Engine::Instance().AssetsRoot() / "Sprites" / (std::string(name) + ".png");
    auto sprite = LoadSpriteFile(std::string(name), path.string(), error);
    // Failures are not cached, so the next request tries the file again.
    if (!sprite) {
        Log::Warning("SpriteCache >> " + error);
        return nullptr;
    }
    _sprites[std::string(name)] = sprite;
    return sprite;
}

namespace {

// The whole file as RGBA pixels, or false with the reason.
bool DecodeFile(const std::string& path, int& w, int& h, std::vector<uint8_t>& px, std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) {
        error = "cannot read " + path + ": " + IMG_GetError();
        return false;
    }
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > SpriteCache::kMaxSide || loaded->h > SpriteCache::kMaxSide) {
        SDL_FreeSurface(loaded);
        error = "image of unsupported size " + path;
        return false;
    }
    // RGBA32 fixes the byte order in memory as R, G, B, A on any platform, whatever format the
    // file had.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        error = "cannot convert " + path + ": " + SDL_GetError();
        return false;
    }
    w = rgba->w;
    h = rgba->h;
    px.assign(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0);
    SDL_LockSurface(rgba);
    for (int y = 0; y < h; ++y) {
        // A surface row may be padded, so rows are stepped by pitch and only w * 4 bytes of each
        // are copied.
        const auto* row = static_cast<const uint8_t*>(rgba->pixels) + static_cast<ptrdiff_t>(y) * rgba->pitch;
        std::copy(row, row + static_cast<ptrdiff_t>(w) * 4, px.begin() + static_cast<ptrdiff_t>(y) * w * 4);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

uint32_t BigEndian32(const unsigned char* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

// The size from a PNG's signature and IHDR chunk (the first 24 bytes). False when the file is
// not a PNG or its header is not sound: then it is decoded in full to tell.
bool PngHeaderSize(const std::string& path, int& w, int& h) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char head[24];
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    const size_t got = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    if (got != sizeof head || std::memcmp(head, kSignature, sizeof kSignature) != 0) return false;
    // After the 8-byte signature come the chunk length (13 for IHDR), its type at 12, the width at
    // 16 and the height at 20, each four bytes.
    if (BigEndian32(head + 8) != 13 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    const uint32_t width = BigEndian32(head + 16), height = BigEndian32(head + 20);
    // Checked while still unsigned, so the casts below cannot overflow. An oversized image goes on
    // to DecodeFile, which supplies the error text.
    if (width == 0 || height == 0 || width > SpriteCache::kMaxSide || height > SpriteCache::kMaxSide) return false;
    w = static_cast<int>(width);
    h = static_cast<int>(height);
    return true;
}

} // namespace

void Sprite::Decode() const {
    int w = 0, h = 0;
    std::vector<uint8_t> px;
    std::string error;
    if (DecodeFile(_path, w, h, px, error) && w == _width && h == _height) {
        _rgba = std::move(px);
    } else {
        if (error.empty()) error = "image size differs from its header " + _path;
        Log::Warning("SpriteCache >> " + error);
        // On failure the sprite keeps its announced size with fully transparent pixels, so Pixels
        // still matches it and AlphaAt returns 0.
        _rgba.assign(static_cast<size_t>(_width) * static_cast<size_t>(_height) * 4, 0);
    }
    _decoded = true;
}

std::shared_ptr<const Sprite> LoadSpriteFile(const std::string& name, const std::string& path, std::string& error) {
    std::error_code ec;
    // The error_code overload reports a file system failure as false and does not throw.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "no image file " + path;
        return nullptr;
    }
    int w = 0, h = 0;
    // Only the header has been read here, so damage further into the file shows up as a warning at
    // first use and not as a null result.
    if (PngHeaderSize(path, w, h)) return std::make_shared<const Sprite>(name, w, h, path);
    std::vector<uint8_t> px;
    if (!DecodeFile(path, w, h, px, error)) return nullptr;
    return std::make_shared<const Sprite>(name, w, h, std::move(px));
}

} // namespace Quorlin::Platform
