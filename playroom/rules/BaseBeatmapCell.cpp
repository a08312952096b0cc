/*
 * Links a cell view to its model and answers questions about the view from whatever CellModel()
 * returns, with a fallback when it returns none, as the base does.
 */
#include "playroom/rules/BaseBeatmapCell.h"

namespace Korvo::Game {

void BaseBeatmapCell::Refresh(BaseBeatmapCellModel* model) {
    if (model) model->isInited = true;
    if (BaseBeatmapCellModel* current = CellModel()) {
        // Handlers are dropped first, so a view that held this model before hears nothing of the
        // refresh that follows.
        current->Resign();
        current->InnerInvokeRefresh(CellModelState{CellModelStateInnerState::Visible, std::nullopt, std::nullopt});
    }
}

void BaseBeatmapCell::RefreshScalePercentage(float) {}

bool BaseBeatmapCell::IsEqualTo(const BaseBeatmapCell& other) const {
    const BaseBeatmapCellModel* a = CellModel();
    const BaseBeatmapCellModel* b = other.CellModel();
    return a && b && a->Model.nodeID == b->Model.nodeID;
}

Game::CellType BaseBeatmapCell::CellType() const {
    const BaseBeatmapCellModel* m = CellModel();
    return m ? BaseBeatmapCellModel::GenCellType(m->Model) : CellType::SingleHit;
}

int32_t BaseBeatmapCell::RecycleTime() const {
    const BaseBeatmapCellModel* m = CellModel();
    return m ? m->RecycleTime() : 0;
}

} // namespace Korvo::Game
