/*
 * Fits the canvas into a window and converts points both ways, flipping y. The conversions depend
 * on the scale and offsets that Fit computes.
 */
#include "platform/backends/sdl/CanvasViewport.h"

#include <algorithm>

namespace Quorlin::Platform {

CanvasViewport CanvasViewport::Fit(float windowWidth, float windowHeight) {
    CanvasViewport v;
    // Written as negations so that NaN sizes also get the zero scale.
    if (!(windowWidth > 0.0f) || !(windowHeight > 0.0f)) {
        v.scale = 0.0f;
        return v;
    }
    // A 1080x1080 window gives min(1, 0.5625) = 0.5625, so offsetX is 236.25 and offsetY 0.
    v.scale = std::min(windowWidth / kCanvasWidth, windowHeight / kCanvasHeight);
    v.offsetX = (windowWidth - kCanvasWidth * v.scale) * 0.5f;
    v.offsetY = (windowHeight - kCanvasHeight * v.scale) * 0.5f;
    return v;
}

Vec2 CanvasViewport::WindowToCanvas(Vec2 window) const {
    // Avoids dividing by a zero scale.
    if (scale <= 0.0f) return {0.0f, 0.0f};
    return {(window.x - offsetX) / scale, kCanvasHeight - (window.y - offsetY) / scale};
}

Vec2 CanvasViewport::CanvasToWindow(Vec2 canvas) const {
    return {offsetX + canvas.x * scale, offsetY + (kCanvasHeight - canvas.y) * scale};
}

bool CanvasViewport::ContainsWindowPoint(Vec2 window) const {
    if (scale <= 0.0f) return false;
    const Vec2 c = WindowToCanvas(window);
    // Points exactly on the edges count as inside.
    return c.x >= 0.0f && c.x <= kCanvasWidth && c.y >= 0.0f && c.y <= kCanvasHeight;
}

} // namespace Quorlin::Platform
