#pragma once
// Sprites stretched once to the pixel size they are drawn at, for SDL's software renderer. A
// scaled copy there stretches the whole sprite into a new temporary surface for every draw and
// then blends it; drawing a stretched copy kept from an earlier frame is the blend alone. The
// stretch is SDL's own (SDL_SoftStretchLinear, in the texture's pixel format, as the renderer
// does it), so an unclipped draw gives the same pixels either way.
//
// Keyed by sprite and output size. A size is stretched and kept only when it is asked for a
// second time (cells pass through the same sizes one after another; a growing effect never asks
// twice), and the cache holds at most kMaxBytes of pixels, least recently used dropped first.
// Entries of freed sprites go at the next prune.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "platform/engine/Sprite.h"

namespace Quorlin::Platform {

class ScaledSpriteCache {
public:
    // Does not own `renderer`; textures are made in `format` (a 32-bit format with alpha).
    ScaledSpriteCache(SDL_Renderer* renderer, Uint32 format);
    ~ScaledSpriteCache();
    ScaledSpriteCache(const ScaledSpriteCache&) = delete;
    ScaledSpriteCache& operator=(const ScaledSpriteCache&) = delete;

    struct Entry {
        std::weak_ptr<const Sprite> sprite;
        SDL_Texture* texture = nullptr;
        // The modulation last set on the texture (set again only when it changes).
        SDL_Color mod{255, 255, 255, 255};
        size_t bytes = 0;
        uint64_t used = 0;
    };

    // The sprite stretched to width x height, or null when that size is not kept (yet).
    Entry* Get(const std::shared_ptr<const Sprite>& sprite, int width, int height, uint64_t frame);
    // Drops entries of freed sprites and old first requests, and keeps the pixels under budget.
    void Prune(uint64_t frame);
    void Clear();

    size_t Entries() const { return _entries.size(); }
    size_t Bytes() const { return _bytes; }

    static constexpr size_t kMaxBytes = size_t{64} << 20;
    // A first request is remembered this many frames, waiting for the second.
    static constexpr uint64_t kSeenFrames = 120;
    // Sprites up to this many pixels keep their converted pixels for the next size.
    static constexpr size_t kKeptSourcePixels = 256 * 256;

private:
    struct Key {
        const Sprite* sprite;
        int width;
        int height;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const;
    };
    struct Seen {
        std::weak_ptr<const Sprite> sprite;
        uint64_t frame = 0;
    };
    struct Source {
        std::weak_ptr<const Sprite> sprite;
        SDL_Surface* surface = nullptr;
    };

    SDL_Surface* SourceFor(const std::shared_ptr<const Sprite>& sprite);
    Entry* Make(const std::shared_ptr<const Sprite>& sprite, const Key& key, uint64_t frame);
    void Erase(std::unordered_map<Key, Entry, KeyHash>::iterator it);

    SDL_Renderer* _renderer;
    Uint32 _format;
    std::unordered_map<Key, Entry, KeyHash> _entries;
    std::unordered_map<Key, Seen, KeyHash> _seen;
    std::unordered_map<const Sprite*, Source> _sources;
    size_t _bytes = 0;
};

} // namespace Quorlin::Platform
