#include "playroom/view/CellPositionController.h"

#include "playroom/view/CellStateController.h"
#include "playroom/view/GameUtilities.h"

namespace Korvo::Game {

void CellPositionController::UpdateCell(ICellPlacementTarget& cellView) {
    if (!cellView.HasCellView()) return;
    const Vector2f p = GameUtilities::CalculatePosition(cellView.CellKey(), cellView.CellTimestamp());
    CellStateController::ChangeCellPosition(cellView, p.x, p.y);
}

} // namespace Korvo::Game
