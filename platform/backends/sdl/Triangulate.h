#pragma once
// Ear clipping of a simple polygon (the hold bodies and other PolygonGraphic shapes) into
// triangles for the renderer. Either winding is accepted. Repeated points and collinear runs are
// tolerated. A polygon that is not simple (it crosses itself) has no complete ear decomposition;
// the ears that could be clipped are kept and the rest is closed with a fan, so the shape is
// still drawn rather than dropped.
#include <cstdint>
#include <vector>

#include "platform/engine/EngineMath.h"

namespace Quorlin::Platform {

// Indices into `points`, three per triangle; empty for fewer than three distinct points or a
// polygon of zero area.
std::vector<uint32_t> Triangulate(const std::vector<Vec2>& points);

// Twice the signed area (positive: counter-clockwise in a y-up space).
float SignedArea2(const std::vector<Vec2>& points);

} // namespace Quorlin::Platform
