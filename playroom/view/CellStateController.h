#pragma once
// Per-cell view state changes driven by the play room.
#include "playroom/view/ICellPlacementTarget.h"

namespace Korvo::Game {

class CellStateController {
public:
    // Places the view at stage point (x, y) and sizes it for the height it actually ended up at.
    // The scale is the unclamped function of height, so a view below the end position keeps
    // growing until it is recycled.
    static void ChangeCellPosition(ICellPlacementTarget& cellView, float x, float y);
};

} // namespace Korvo::Game
