/*
 * Places the visible cell views: UpdateStage picks out the entries that are cell views, and
 * UpdateCell computes each one's stage point and passes it to CellStateController.
 */
#include "playroom/view/cells/CellPositionController.h"

#include "playroom/view/cells/BeatmapCellView.h"
#include "playroom/view/cells/CellStateController.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/lanes/GameUtilities.h"

namespace Korvo::Game {

void CellPositionController::UpdateCell(ICellPlacementTarget& cellView) {
    if (!cellView.HasCellView()) return;
    const Vector2f p = GameUtilities::CalculatePosition(cellView.CellKey(), cellView.CellTimestamp());
    CellStateController::ChangeCellPosition(cellView, p.x, p.y);
}

void CellPositionController::UpdateStage(std::span<BaseBeatmapCell* const> views, float currentTime) {
    // The time only decides whether views move at all; it is not passed on to the position
    // calculation.
    if (currentTime < 0.0f) return;
    for (BaseBeatmapCell* view : views) {
        if (BeatmapCellView* cellView = GameBeatmapCellDefine::CellTypeOf(view)) UpdateCell(*cellView);
    }
}

} // namespace Korvo::Game
