/*
 * Applies time-driven and requested state changes to cell models and places their views, keeping
 * no state of its own. Update walks the visible views and gives untouched holds their miss, while
 * RecycleCellIfNeed ends a single cell once its recycle time has passed. Both change the model
 * through ChangeCellState first and book it with the stage's view model afterwards.
 */
#include "playroom/view/cells/CellStateController.h"

#include "playroom/rules/GameDetailConstant.h"
#include "playroom/rules/GameStageViewModel.h"
#include "playroom/rules/PlayRoomContext.h"
#include "playroom/view/cells/BeatmapCellConstant.h"
#include "playroom/view/cells/BeatmapCellView.h"
#include "playroom/view/cells/CellLiveController.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/cells/ICellStage.h"

namespace Korvo::Game {

void CellStateController::ChangeCellPosition(ICellPlacementTarget& cellView, float x, float y) {
    cellView.SetLocalPosition({x, y, 0.0f});
    // Read the height back: the node may adjust what it was given.
    const float placedY = cellView.GetLocalPosition().y;
    cellView.RefreshScalePercentage(BeatmapCellConstant::CalCulateScaleWithPositionY(placedY));
}

void CellStateController::ChangeCellState(BaseBeatmapCellModel& model, const CellModelState& state) {
    model.InnerInvokeRefresh(state);
}

void CellStateController::RecycleCellIfNeed(ICellStage* stage, BaseBeatmapCell* view) {
    if (!stage) return;
    BeatmapCellView* cellView = GameBeatmapCellDefine::CellTypeOf(view);
    if (!cellView) return;
    BaseBeatmapCellModel* model = cellView->CellModel();
    // The view must still be bound here, since its model supplies both the recycle time and the
    // state to change.
    if (!model) return;
    // On the judged time, so a cell stays judgeable for its whole late window under an input offset.
    if (!(PlayRoomContext::JudgedTime() > static_cast<float>(model->RecycleTime()))) return;

    ChangeCellState(*model, CellModelState{CellModelStateInnerState::Invisible, std::nullopt, std::nullopt});
    // The spawner and the bookkeeper are checked separately, so a missing spawner does not keep
    // the cell from being booked.
    if (CellLiveController* live = stage->CellLiveController()) live->Enqueue(*cellView);
    if (GameStageViewModel* viewModel = stage->StageViewModel()) viewModel->Record(*model);
}

void CellStateController::Update(ICellStage* stage, float currentTime) {
    if (!stage) return;
    // By index: booking a miss never changes the list, but this stays safe if a closure appends.
    std::vector<BaseBeatmapCell*>& visible = stage->VisibleBeatmapObjs();
    for (size_t i = 0; i < visible.size(); ++i) {
        BeatmapCellView* cellView = GameBeatmapCellDefine::CellTypeOf(visible[i]);
        if (!cellView) continue;
        if (BaseBeatmapCellModel* model = cellView->CellModel()) RefreshMissStateIfNeed(stage, *model, currentTime);
    }
}

void CellStateController::RefreshMissStateIfNeed(ICellStage* stage, BaseBeatmapCellModel& model, float currentTime) {
    if (model.CellType != CellType::SingleHold) return;
    // Either result rules out this miss: a hold whose head was hit is left to its own judging.
    if (!model.HeadHitResult().IsNone() || !model.HitResult().IsNone()) return;
    // With a timestamp of 10000 ms the miss falls due only after 10604.18 ms; at exactly that time
    // the hold is still open.
    if (!(currentTime > GameDetailConstant::NodeEndDeltaTime() + static_cast<float>(model.Model.ts))) return;
    ChangeCellState(model, CellModelState{CellModelStateInnerState::Miss, std::nullopt, std::nullopt});
    if (stage) {
        if (GameStageViewModel* viewModel = stage->StageViewModel()) viewModel->Record(model);
    }
}

} // namespace Korvo::Game
