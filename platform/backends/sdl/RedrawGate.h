#pragma once
// Whether a frame has to be drawn at all. A screen that does not change (an idle menu, a dialog
// waiting for a tap) would otherwise be rasterised again every frame, which on the software
// renderer is nearly all of a frame's cost. The gate keeps the last drawn list and lets a frame
// through when its list differs or when something outside the list made the window's picture
// stale (a resize, an expose, a fullscreen switch, the first frame).
#include <vector>

#include "platform/backends/sdl/DrawList.h"

namespace Quorlin::Platform {

class RedrawGate {
public:
    // The window's picture must be drawn again, whatever the next list is.
    void Invalidate() { _stale = true; }

    // True when `list` has to be drawn (it is then kept as the last drawn list).
    bool NeedsDraw(std::vector<DrawCommand>& list);

    // Field by field: what the renderer would draw differently.
    static bool SameCommand(const DrawCommand& a, const DrawCommand& b);

private:
    std::vector<DrawCommand> _last;
    bool _stale = true;
};

} // namespace Quorlin::Platform
