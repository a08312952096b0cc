#pragma once
// The left and right edges of a lane line (the hold body's outline) at the height a cell of a
// given timestamp has now.
#include <cstdint>

#include "playroom/rules/GameDetailConstant.h"

namespace Korvo::Game {

class BeatmapCellUtility {
public:
    struct LinePosition {
        Vector2f LeftSide;
        Vector2f RightSide;
    };

    // Display state of a hold view.
    enum class UIState : int32_t { Miss = 0, Normal = 1 };

    // A horizontal segment centred on the cell's position, as long as a line of
    // `CellUIConstant::LineNormalWidth` at the cell's clamped scale.
    static LinePosition CalculateLinePositions(int keyType, float timestamp);
    static LinePosition CalculateLinePositionsAt(int keyType, float timestamp, float playingTime);
};

} // namespace Korvo::Game
