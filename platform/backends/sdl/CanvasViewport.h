#pragma once
// Where the 1080x1920 portrait reference canvas sits inside a window of any size: scaled by the
// largest factor that fits both sides, centred, with bars on the two other sides (letterbox or
// pillarbox). The engine only ever sees canvas coordinates (origin at the lower-left corner,
// y up); the window has its origin at the top-left corner, y down.
#include "platform/engine/EngineMath.h"

namespace Quorlin::Platform {

struct CanvasViewport {
    static constexpr float kCanvasWidth = 1080.0f;
    static constexpr float kCanvasHeight = 1920.0f;

    // Window pixels per canvas unit.
    float scale = 1.0f;
    // Top-left corner of the canvas in the window.
    float offsetX = 0.0f;
    float offsetY = 0.0f;

    // The fit for a window of this size; a degenerate window (zero or negative side) gets a
    // zero scale, for which every canvas point maps to the window's origin.
    static CanvasViewport Fit(float windowWidth, float windowHeight);

    // Window pixels -> canvas coordinates (y up). Points in the bars map outside the canvas.
    Vec2 WindowToCanvas(Vec2 window) const;
    // Canvas coordinates -> window pixels (y down).
    Vec2 CanvasToWindow(Vec2 canvas) const;
    // Whether a window point lies on the canvas (not in a bar).
    bool ContainsWindowPoint(Vec2 window) const;
    // The canvas area in window pixels (x, y of its top-left corner).
    Rect WindowRect() const { return {offsetX, offsetY, kCanvasWidth * scale, kCanvasHeight * scale}; }
};

} // namespace Quorlin::Platform
