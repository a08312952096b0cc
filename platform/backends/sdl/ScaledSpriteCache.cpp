/*
 * Hands out stretched textures of sprites by size. A first request is only noted in the seen map;
 * a second one stretches the sprite's converted pixels, uploads the result and keeps it as an
 * entry. All three maps are keyed by raw sprite address, so each record also holds a weak pointer
 * that proves the address still belongs to the same sprite. The byte total follows entry creation
 * and erasure, but only pruning enforces the budget, so Prune has to be called regularly.
 */
#include "platform/backends/sdl/ScaledSpriteCache.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace Quorlin::Platform {

size_t ScaledSpriteCache::KeyHash::operator()(const Key& k) const {
    const size_t h = std::hash<const void*>{}(k.sprite);
    // Equality compares the whole key, so a collision here costs time, not correctness.
    return h ^ (static_cast<size_t>(k.width) * 0x9e3779b1u + (static_cast<size_t>(k.height) << 20));
}

ScaledSpriteCache::ScaledSpriteCache(SDL_Renderer* renderer, Uint32 format) : _renderer(renderer), _format(format) {}

// Must run while the SDL renderer still exists: destroying a renderer also destroys its textures,
// and the entries would then be freed twice.
ScaledSpriteCache::~ScaledSpriteCache() {
    Clear();
}

void ScaledSpriteCache::Clear() {
    for (auto& [k, e] : _entries)
        SDL_DestroyTexture(e.texture);
    for (auto& [k, s] : _sources)
        SDL_FreeSurface(s.surface);
    _entries.clear();
    _seen.clear();
    _sources.clear();
    _bytes = 0;
}

// Invalidates the iterator and any Entry pointer obtained from Get for this key.
void ScaledSpriteCache::Erase(std::unordered_map<Key, Entry, KeyHash>::iterator it) {
    SDL_DestroyTexture(it->second.texture);
    _bytes -= it->second.bytes;
    _entries.erase(it);
}

ScaledSpriteCache::Entry* ScaledSpriteCache::Get(const std::shared_ptr<const Sprite>& sprite, int width, int height,
                                                 uint64_t frame) {
    // The size limit below is a quarter of kMaxBytes, 16 MiB: 2048 x 2048 x 4 bytes just fits, one
    // more row does not.
    if (!sprite || width <= 0 || height <= 0) return nullptr;
    // Larger than the whole budget: never kept.
    if (static_cast<size_t>(width) * static_cast<size_t>(height) * 4 > kMaxBytes / 4) return nullptr;
    const Key key{sprite.get(), width, height};
    if (auto it = _entries.find(key); it != _entries.end()) {
        // A sprite freed and another made at the same address must not reuse the old pixels.
        if (it->second.sprite.lock() == sprite) {
            it->second.used = frame;
            return &it->second;
        }
        Erase(it);
    }
    auto seen = _seen.find(key);
    // The age of the note is not checked here, and two requests within one frame already count as
    // first and second.
    if (seen == _seen.end() || seen->second.sprite.lock() != sprite) {
        _seen[key] = {sprite, frame};
        return nullptr;
    }
    // Removed before the attempt, so if Make fails the next request is noted as a first one again
    // and the one after it retries.
    _seen.erase(seen);
    return Make(sprite, key, frame);
}

SDL_Surface* ScaledSpriteCache::SourceFor(const std::shared_ptr<const Sprite>& sprite) {
    auto it = _sources.find(sprite.get());
    if (it != _sources.end() && it->second.sprite.lock() == sprite) return it->second.surface;
    if (it != _sources.end()) {
        SDL_FreeSurface(it->second.surface);
        _sources.erase(it);
    }
    const std::vector<uint8_t>& rgba = sprite->Pixels();
    const int w = sprite->Width(), h = sprite->Height();
    // A pixel buffer shorter than width x height x 4 is refused, since the conversion would read
    // past its end.
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 4) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, _format);
    if (!s) return nullptr;
    if (SDL_ConvertPixels(w, h, SDL_PIXELFORMAT_RGBA32, rgba.data(), w * 4, _format, s->pixels, s->pitch) != 0) {
        SDL_FreeSurface(s);
        return nullptr;
    }
    // The map now owns the surface; callers only borrow it.
    _sources[sprite.get()] = {sprite, s};
    return s;
}

ScaledSpriteCache::Entry* ScaledSpriteCache::Make(const std::shared_ptr<const Sprite>& sprite, const Key& key,
                                                  uint64_t frame) {
    SDL_Surface* source = SourceFor(sprite);
    if (!source) return nullptr;
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, key.width, key.height, 32, _format);
    if (!scaled) return nullptr;
    SDL_Texture* texture = nullptr;
    // The stretch needs both surfaces in the same pixel format, which is why the source was
    // converted to _format first.
    if (SDL_SoftStretchLinear(source, nullptr, scaled, nullptr) == 0) {
        texture = SDL_CreateTexture(_renderer, _format, SDL_TEXTUREACCESS_STATIC, key.width, key.height);
        if (texture) SDL_UpdateTexture(texture, nullptr, scaled->pixels, scaled->pitch);
    }
    SDL_FreeSurface(scaled);
    // Big sprites (the full-canvas ones) are stretched rarely; their converted pixels are not kept.
    if (static_cast<size_t>(sprite->Width()) * static_cast<size_t>(sprite->Height()) > kKeptSourcePixels) {
        // Freed only after the stretch has read it, and erased with it so no dangling surface
        // stays in the map. A 256 x 256 sprite is still kept, 257 x 256 is not.
        SDL_FreeSurface(source);
        _sources.erase(sprite.get());
    }
    if (!texture) {
        Log::Warning(std::string("SdlRenderer >> cannot keep a scaled copy of sprite ") + sprite->Name() + ": " +
                     SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    Entry& e = _entries[key];
    // White modulation matches a new texture's default. A 100 x 50 copy counts as 20000 bytes.
    e = {sprite, texture, {255, 255, 255, 255}, static_cast<size_t>(key.width) * key.height * 4, frame};
    _bytes += e.bytes;
    return &e;
}

void ScaledSpriteCache::Prune(uint64_t frame) {
    for (auto it = _entries.begin(); it != _entries.end();) {
        // Taken before Erase, which invalidates only the erased iterator.
        auto next = std::next(it);
        if (it->second.sprite.expired()) Erase(it);
        it = next;
    }
    for (auto it = _seen.begin(); it != _seen.end();) {
        // The subtraction is unsigned, so `frame` must not run backwards. A request noted at frame
        // 10 survives frame 130 and goes at 131.
        if (it->second.sprite.expired() || frame - it->second.frame > kSeenFrames)
            it = _seen.erase(it);
        else
            ++it;
    }
    for (auto it = _sources.begin(); it != _sources.end();) {
        if (it->second.sprite.expired()) {
            SDL_FreeSurface(it->second.surface);
            it = _sources.erase(it);
        } else {
            ++it;
        }
    }
    if (_bytes <= kMaxBytes) return;
    // Over budget: drop the least recently used down to three quarters, so the sort is rare.
    std::vector<std::pair<uint64_t, Key>> order;
    order.reserve(_entries.size());
    // Keys are copied out because erasing while walking the map in its own order could not follow
    // age.
    for (const auto& [k, e] : _entries)
        order.emplace_back(e.used, k);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [used, k] : order) {
        // Stops at 48 MiB or less. Even an entry used this frame can go, so pointers from Get must
        // not be held across a prune.
        if (_bytes <= kMaxBytes / 4 * 3) break;
        Erase(_entries.find(k));
    }
}

} // namespace Quorlin::Platform
