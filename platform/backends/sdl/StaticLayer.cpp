/*
 * Keeps the unchanging start of the draw list in a render-target texture and copies it to the
 * output. Each frame Present first lets Track update the per-record counts, then either keeps the
 * layer, grows it or composes a new one through the caller's callback. An empty _records means
 * there is no layer, whatever the texture still holds.
 */
#include "platform/backends/sdl/StaticLayer.h"

#include <algorithm>
#include <string>

#include "platform/backends/sdl/CanvasViewport.h"
#include "platform/backends/sdl/DrawCommandIdentity.h"
#include "platform/core/Log.h"

namespace Quorlin::Platform {

bool operator==(const StaticLayerBase& a, const StaticLayerBase& b) {
    auto same = [](SDL_Color x, SDL_Color y) { return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a; };
    return a.width == b.width && a.height == b.height && same(a.bar, b.bar) && same(a.background, b.background);
}

StaticLayer::StaticLayer(SDL_Renderer* renderer, Uint32 format) : _renderer(renderer), _format(format) {
    _supported = renderer && SDL_RenderTargetSupported(renderer) == SDL_TRUE;
}

StaticLayer::~StaticLayer() {
    if (_texture) SDL_DestroyTexture(_texture);
}

// Clearing the counts too means that records must prove themselves stable again before the next
// composition.
void StaticLayer::Invalidate() {
    Drop();
    _hashes.clear();
    _stable.clear();
}

// The texture is kept, so a later composition at the same size can reuse it.
void StaticLayer::Drop() {
    _records.clear();
}

void StaticLayer::Track(const std::vector<DrawCommand>& commands) {
    const size_t n = std::min(commands.size(), kMaxRecords);
    const size_t known = _hashes.size();
    _hashes.resize(n);
    _stable.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const uint64_t h = DrawingHash(commands[i]);
        if (i < known && _hashes[i] == h) {
            // The cap keeps the count from wrapping to 0, which would make a long unchanged record
            // look new.
            _stable[i] = std::min<uint32_t>(_stable[i] + 1, 1u << 30);
        } else {
            _hashes[i] = h;
            // The first sighting counts as 1, so with kStableFrames at 3 a record qualifies on its
            // third equal frame in a row.
            _stable[i] = 1;
        }
    }
}

// Stops at the first unsettled record, because later ones are drawn over it: counts 5, 4, 1, 9
// give 2.
size_t StaticLayer::StablePrefix() const {
    size_t n = 0;
    while (n < _stable.size() && _stable[n] >= kStableFrames)
        ++n;
    return n;
}

bool StaticLayer::Matches(const std::vector<DrawCommand>& commands, const StaticLayerBase& base) const {
    if (!(base == _base) || commands.size() < _records.size()) return false;
    for (size_t i = 0; i < _records.size(); ++i) {
        // Compares the drawings themselves, as equal hashes alone would not prove that the records
        // are the same.
        if (!SameDrawing(commands[i], _records[i])) return false;
    }
    return true;
}

bool StaticLayer::WorthGrowing(const std::vector<DrawCommand>& commands, size_t from, size_t to,
                               const StaticLayerBase& base) const {
    const float scale = CanvasViewport::Fit(static_cast<float>(base.width), static_cast<float>(base.height)).scale;
    double area = 0;
    for (size_t i = from; i < to; ++i) {
        const Rect r = DrawingBounds(commands[i]);
        // Bounds are in canvas units, so the scale applies once per axis. Overlapping records are
        // counted in full. At 1920 x 1080 the sum must reach 259200 pixels.
        area += static_cast<double>(r.width) * r.height * scale * scale;
    }
    return area >= static_cast<double>(kMinGrowShare) * base.width * base.height;
}

bool StaticLayer::Compose(const std::vector<DrawCommand>& commands, size_t count, const StaticLayerBase& base,
                          const ComposeFn& compose) {
    if (!_texture || _textureWidth != base.width || _textureHeight != base.height) {
        if (_texture) SDL_DestroyTexture(_texture);
        _texture = nullptr;
        _texture = SDL_CreateTexture(_renderer, _format, SDL_TEXTUREACCESS_TARGET, base.width, base.height);
        if (!_texture) {
            // Drawing every record directly still shows the right picture; only slower.
            Log::Warning(std::string("SdlRenderer >> no static layer: ") + SDL_GetError());
            // Permanent for this object: Present returns 0 from then on and the creation is not
            // tried again every frame.
            _supported = false;
            return false;
        }
        _textureWidth = base.width;
        _textureHeight = base.height;
        // The layer already holds the finished picture, bars included, so copying it replaces the
        // output's pixels without blending.
        SDL_SetTextureBlendMode(_texture, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(_texture, SDL_ScaleModeNearest);
    }
    SDL_Texture* previous = SDL_GetRenderTarget(_renderer);
    if (SDL_SetRenderTarget(_renderer, _texture) != 0) {
        Log::Warning(std::string("SdlRenderer >> no static layer: ") + SDL_GetError());
        _supported = false;
        return false;
    }
    compose(count);
    SDL_SetRenderTarget(_renderer, previous);
    // Recorded only after drawing succeeded; on the failure paths above the old records remain,
    // and Present drops them.
    _records.assign(commands.begin(), commands.begin() + static_cast<std::ptrdiff_t>(count));
    _base = base;
    _composedAt = _frame;
    ++_compositions;
    return true;
}

size_t StaticLayer::Present(const std::vector<DrawCommand>& commands, const StaticLayerBase& base,
                            const ComposeFn& compose) {
    ++_frame;
    Track(commands);
    if (!_supported || base.width <= 0 || base.height <= 0) {
        Drop();
        return 0;
    }
    const size_t stable = StablePrefix();
    if (!_records.empty() && Matches(commands, base)) {
        const size_t n = _records.size();
        // The hold-off delays growth only. If growing fails, the layer is dropped and the caller
        // draws the whole frame.
        if (stable > n && _frame - _composedAt >= _holdOff && WorthGrowing(commands, n, stable, base) &&
            !Compose(commands, stable, base, compose))
            Drop();
    } else {
        if (!_records.empty() && base == _base) {
            // One of its own records changed: content that changes now and then waits longer
            // before it is taken in again.
            const uint64_t lived = _frame - _composedAt;
            // With a wait of 30, a layer that broke after 50 frames (under 120) raises it to 60;
            // one that lasted 120 or more sets it back to 30. A changed base leaves the wait
            // alone.
            _holdOff = lived < 4 * _holdOff ? std::min(2 * _holdOff, kMaxHoldOff) : kHoldOff;
        }
        Drop();
        // Track has already reset the changed record's count, so if index 2 of five settled
        // records changed, the new layer holds indices 0 and 1.
        if (stable > 0 && !Compose(commands, stable, base, compose)) Drop();
    }
    if (_records.empty()) return 0;
    // A clip rectangle left set would cut the copy, which has to cover the bars as well.
    SDL_RenderSetClipRect(_renderer, nullptr);
    SDL_RenderCopy(_renderer, _texture, nullptr, nullptr);
    return _records.size();
}

} // namespace Quorlin::Platform
