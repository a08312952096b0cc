#include "playroom/view/CellStateController.h"

#include "playroom/view/BeatmapCellConstant.h"

namespace Korvo::Game {

void CellStateController::ChangeCellPosition(ICellPlacementTarget& cellView, float x, float y) {
    cellView.SetLocalPosition({x, y, 0.0f});
    // Read the height back: the node may adjust what it was given.
    const float placedY = cellView.GetLocalPosition().y;
    cellView.RefreshScalePercentage(BeatmapCellConstant::CalCulateScaleWithPositionY(placedY));
}

} // namespace Korvo::Game
