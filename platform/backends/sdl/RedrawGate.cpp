/*
 * Tells whether a frame's draw list differs, in the fields SameCommand compares, from the last one
 * reported as needing a draw.
 */
#include "platform/backends/sdl/RedrawGate.h"

#include <algorithm>

namespace Quorlin::Platform {

namespace {
bool SameMatrix(const Affine2D& a, const Affine2D& b) {
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d && a.tx == b.tx && a.ty == b.ty;
}
} // namespace

// The source counts here, so the same picture coming from another graphic is a change.
bool RedrawGate::SameCommand(const DrawCommand& a, const DrawCommand& b) {
    return a.kind == b.kind && a.source == b.source && a.color == b.color && SameMatrix(a.matrix, b.matrix) &&
           a.localRect == b.localRect && a.sprite == b.sprite && a.radialFill == b.radialFill &&
           a.fillAmount == b.fillAmount && a.fillClockwise == b.fillClockwise && a.text == b.text && a.font == b.font &&
           a.fontSize == b.fontSize && a.alignment == b.alignment && a.triangles == b.triangles &&
           a.knobCenter == b.knobCenter && a.knobRadius == b.knobRadius;
}

bool RedrawGate::NeedsDraw(std::vector<DrawCommand>& list) {
    // A stale gate asks for a draw even if the lists match. Sizes are compared first because
    // std::equal reads as many commands from _last as list has.
    const bool same =
        !_stale && list.size() == _last.size() && std::equal(list.begin(), list.end(), _last.begin(), SameCommand);
    if (same) return false;
    _stale = false;
    _last = list;
    return true;
}

} // namespace Quorlin::Platform
