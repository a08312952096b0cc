#pragma once
// Per-cell state changes driven by the play room: placing a view, recycling views whose cell is
// over, the miss of holds that were never touched, and handing a state to a cell model.
#include "playroom/rules/BaseBeatmapCell.h"
#include "playroom/rules/BaseBeatmapCellModel.h"
#include "playroom/rules/CellModelState.h"
#include "playroom/view/cells/ICellPlacementTarget.h"

namespace Korvo::Game {

class ICellStage;

class CellStateController {
public:
    // Places the view at stage point (x, y) and sizes it for the height it actually ended up at.
    // The scale is the unclamped function of height, so a view below the end position keeps
    // growing until it is recycled.
    static void ChangeCellPosition(ICellPlacementTarget& cellView, float x, float y);

    // Once the playing time (read from the hub) is past the cell's recycle time: the model becomes
    // Invisible (an unjudged cell turns into a miss), the view goes back to the pool and the cell
    // is booked. Views without a cell view component and a missing stage are ignored.
    static void RecycleCellIfNeed(ICellStage* stage, BaseBeatmapCell* view);
    // The miss refresh for every visible view, once per frame after the movement.
    static void Update(ICellStage* stage, float currentTime);
    // A hold with neither a head nor an overall result more than NodeEndDeltaTime (604.18 ms) past
    // its timestamp is given Miss and booked. Its view stays until its recycle time.
    static void RefreshMissStateIfNeed(ICellStage* stage, BaseBeatmapCellModel& model, float currentTime);
    static void ChangeCellState(BaseBeatmapCellModel& model, const CellModelState& state);
};

} // namespace Korvo::Game
