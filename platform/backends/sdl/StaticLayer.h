#pragma once
// The bottom of the picture that stays the same for many frames (in the play room the stage
// background and the lane band, both full-canvas images) composed once into a texture of the
// output's size and copied each frame instead of being blended again.
//
// Which records belong to it is found from the frames themselves: the leading records of the
// draw list that have been the same drawing (SameDrawing) for kStableFrames frames. The layer is
// shown only while the frame's leading records are exactly the records it was composed from and
// the output, bar and background are the same; anything else (a colour, an active flag, a sprite,
// a resize) recomposes it or draws the frame directly, so it never shows stale art. Records are
// added to an existing layer only when they cover a sizeable share of the output, and after a
// wait that grows when layers keep breaking soon after they were made, so content that changes
// now and then does not cost a recomposition every few frames.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/backends/sdl/DrawList.h"

namespace Quorlin::Platform {

// What the layer holds besides its records.
struct StaticLayerBase {
    int width = 0;
    int height = 0;
    SDL_Color bar{0, 0, 0, 255};
    SDL_Color background{0, 0, 0, 255};
    friend bool operator==(const StaticLayerBase& a, const StaticLayerBase& b);
};

class StaticLayer {
public:
    // Does not own `renderer`. The layer is made in `format` (the output's, on the software
    // renderer). A renderer without render targets never gets a layer.
    StaticLayer(SDL_Renderer* renderer, Uint32 format);
    ~StaticLayer();
    StaticLayer(const StaticLayer&) = delete;
    StaticLayer& operator=(const StaticLayer&) = delete;

    // Draws the base (bars, background, clip) and the first `count` records onto the current
    // render target.
    using ComposeFn = std::function<void(size_t count)>;

    // Called once a frame before anything is drawn. Returns how many leading records are on the
    // output afterwards (copied from the layer, composed first when needed); 0 means nothing was
    // drawn and the caller draws the base and every record itself.
    size_t Present(const std::vector<DrawCommand>& commands, const StaticLayerBase& base, const ComposeFn& compose);

    // Drops the layer (render targets lost, fonts changed); the next frame composes anew.
    void Invalidate();

    // Records in the current layer (0: none) and layers composed so far.
    size_t Records() const { return _records.size(); }
    uint64_t Compositions() const { return _compositions; }

    // Frames a leading record must stay the same before it goes into the layer.
    static constexpr uint32_t kStableFrames = 3;
    // Frames after a composition before the layer may grow; doubled (up to kMaxHoldOff) each time
    // a layer breaks within four waits of being made, reset when one lasts longer.
    static constexpr uint64_t kHoldOff = 30;
    static constexpr uint64_t kMaxHoldOff = 960;
    // Share of the output the added records must cover for the layer to grow.
    static constexpr float kMinGrowShare = 0.125f;
    // Leading records followed; a longer layer is never made.
    static constexpr size_t kMaxRecords = 256;

private:
    void Track(const std::vector<DrawCommand>& commands);
    bool Matches(const std::vector<DrawCommand>& commands, const StaticLayerBase& base) const;
    size_t StablePrefix() const;
    bool WorthGrowing(const std::vector<DrawCommand>& commands, size_t from, size_t to,
                      const StaticLayerBase& base) const;
    bool Compose(const std::vector<DrawCommand>& commands, size_t count, const StaticLayerBase& base,
                 const ComposeFn& compose);
    void Drop();

    SDL_Renderer* _renderer;
    Uint32 _format;
    bool _supported = false;
    SDL_Texture* _texture = nullptr;
    int _textureWidth = 0;
    int _textureHeight = 0;
    StaticLayerBase _base;
    std::vector<DrawCommand> _records;
    // Per leading index: the record's hash last frame and for how many frames it has not changed.
    std::vector<uint64_t> _hashes;
    std::vector<uint32_t> _stable;
    uint64_t _frame = 0;
    uint64_t _composedAt = 0;
    uint64_t _holdOff = kHoldOff;
    uint64_t _compositions = 0;
};

} // namespace Quorlin::Platform
