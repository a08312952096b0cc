#include "screens/search/RectOffsets.h"

namespace Korvo::Game {

// The pivot sits at the anchor box's pivot point plus the local position, and the rectangle is
// the anchor box plus `size`: its bottom edge lies at position.y - pivot.y * size.y from the box's
// bottom, its top edge at position.y + (1 - pivot.y) * size.y from the box's top.
float BottomOffset(const Quorlin::Platform::Node& node) {
    return node.LocalPosition().y - node.Pivot().y * node.Size().y;
}

void SetBottomOffset(Quorlin::Platform::Node& node, float offset) {
    const float pivot = node.Pivot().y;
    const Quorlin::Platform::Vec3 p = node.LocalPosition();
    const Quorlin::Platform::Vec2 size = node.Size();
    const float top = p.y + (1 - pivot) * size.y;
    const float height = top - offset;
    node.SetSize({size.x, height});
    node.SetLocalPosition({p.x, offset + pivot * height, p.z});
}

} // namespace Korvo::Game
