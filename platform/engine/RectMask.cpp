/*
 * Computes the screen-space clip that masks impose on a node and tests whether a shape can show
 * inside it. ClipFor climbs from the node to its root, folding each enabled mask's ScreenRect into
 * one rectangle through Intersect; Overlaps then compares a shape's bounding box with such a clip.
 */
#include "platform/engine/RectMask.h"

#include "platform/engine/Node.h"

#include <algorithm>

namespace Quorlin::Platform {

Rect RectMask::ScreenRect() const {
    const Node* node = GetNode();
    if (!node) return {};
    const Rect r = node->LocalRect();
    const Affine2D m = node->WorldMatrix();
    // All four corners are needed because rotation can make any of them the extreme: a 100 by 100
    // rectangle turned 45 degrees gives a box about 141 wide.
    const Vec2 corners[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}),
                             m.Apply({r.x + r.width, r.y + r.height}), m.Apply({r.x, r.y + r.height})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}

Rect RectMask::Intersect(Rect a, Rect b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Disjoint spans clamp to zero rather than going negative: 0 to 10 against 20 to 30 gives x0 =
    // 20, x1 = 10 and width 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool RectMask::ClipFor(const Node* node, Rect& clip) {
    bool any = false;
    for (const Node* n = node; n; n = n->Parent()) {
        const auto* mask = n->GetComponent<RectMask>();
        if (!mask || !mask->Enabled()) continue;
        // The first mask found overwrites clip, so the caller need not initialise it; without a
        // mask it is left untouched.
        clip = any ? Intersect(clip, mask->ScreenRect()) : mask->ScreenRect();
        any = true;
    }
    return any;
}

bool RectMask::Overlaps(const Rect& clip, const Vec2* corners, int count) {
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (int i = 1; i < count; ++i) {
        minX = std::min(minX, corners[i].x);
        maxX = std::max(maxX, corners[i].x);
        minY = std::min(minY, corners[i].y);
        maxY = std::max(maxY, corners[i].y);
    }
    return maxX > clip.x && minX < clip.x + clip.width && maxY > clip.y && minY < clip.y + clip.height;
}

} // namespace Quorlin::Platform
