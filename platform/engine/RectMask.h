#pragma once
// Clips the graphics of its node's subtree to the node's rectangle on the screen (the box around
// it when the node is rotated). Renderers intersect nested masks; a graphic wholly outside is not
// drawn at all, so a long scrolled list costs only what shows.
#include "platform/engine/Component.h"
#include "platform/engine/EngineMath.h"

namespace Quorlin::Platform {

class Node;

class RectMask : public Component {
public:
    // The node's rectangle in screen pixels (axis-aligned).
    Rect ScreenRect() const;
    // The clip of `node`: the intersection of the masks on it and above it; false when none.
    static bool ClipFor(const Node* node, Rect& clip);
    static Rect Intersect(Rect a, Rect b);
    // Whether the axis-aligned box of the four corners overlaps `clip`.
    static bool Overlaps(const Rect& clip, const Vec2* corners, int count);
};

} // namespace Quorlin::Platform
