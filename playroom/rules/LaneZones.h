#pragma once
// The four touch zones of the lanes and the point-in-zone test. Pure and engine-free: the
// finger-tracking component of the play room feeds screen points through these.
//
// Screen coordinates are pixels from the bottom-left corner. Every zone is a quadrilateral in the
// band between y = 0.1449·W and y = 0.1449·W + 0.749·W (W the screen width); the dividers lean
// towards the centre as they go up, following the perspective of the lanes, and the zones tile
// the band without gaps.
#include <array>
#include <optional>
#include <span>

#include "playroom/rules/GameDetailConstant.h"
#include "playroom/rules/GameEnums.h"

namespace Korvo::Game {

class LaneZones {
public:
    using Zone = std::array<Vector2f, 4>;

    // The zone of `lane` in vertex order (bottom, top, top, bottom); any value outside the first
    // three lanes is the fourth lane's zone.
    static Zone PointsForKeyType(GameDetailKeyType lane, float screenWidth);

    // The centre (mean of the four vertices) of each lane's zone, in lane order: where a key or a
    // scripted press puts its finger so it lands well inside its lane.
    static std::array<Vector2f, 4> KeyCentres(float screenWidth);

    // Even-odd test with a ray going up from `p`; points on an edge or a vertex count as inside.
    // Single precision except for the closeness test against a slanted edge. A polygon without
    // vertices contains nothing.
    static bool IsPointInPolygon(Vector2f p, std::span<const Vector2f> points);

    // The first lane, in lane order, whose zone contains `p`; a point on a divider lies in both
    // zones, so the lower lane wins. None outside the band.
    static std::optional<GameDetailKeyType> JudgeGameDetailKeyType(Vector2f p, float screenWidth);
};

} // namespace Korvo::Game
