/*
 * Moves cell views to the stage point worked out from their key and timestamp, and leaves placing
 * and sizing to CellStateController.
 */
#include "playroom/view/CellPositionController.h"

#include "playroom/view/BeatmapCellView.h"
#include "playroom/view/CellStateController.h"
#include "playroom/view/GameBeatmapCellDefine.h"
#include "playroom/view/GameUtilities.h"

namespace Korvo::Game {

void CellPositionController::UpdateCell(ICellPlacementTarget& cellView) {
    // A view without a model reports key 0 and timestamp 0, which would otherwise be placed like a
    // real cell.
    if (!cellView.HasCellView()) return;
    const Vector2f p = GameUtilities::CalculatePosition(cellView.CellKey(), cellView.CellTimestamp());
    CellStateController::ChangeCellPosition(cellView, p.x, p.y);
}

void CellPositionController::UpdateStage(std::span<BaseBeatmapCell* const> views, float currentTime) {
    if (currentTime < 0.0f) return;
    for (BaseBeatmapCell* view : views) {
        if (BeatmapCellView* cellView = GameBeatmapCellDefine::CellTypeOf(view)) UpdateCell(*cellView);
    }
}

} // namespace Korvo::Game
