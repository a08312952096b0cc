/*
 * Holds a cell's state, head result and final result, with defaults for a cell that is judged
 * once. The setters store a result and pass it to the installed handler; Resign cuts both links.
 * State changes arrive through InnerInvokeRefresh, which here only stores them, so deriving
 * results from a state is left to overrides.
 */
#include "playroom/rules/BaseBeatmapCellModel.h"

#include <algorithm>
#include <limits>

namespace Korvo::Game {

BaseBeatmapCellModel::BaseBeatmapCellModel(const BeatmapActionModel& action)
    : Model(action), CellType(GenCellType(action)) {}

Game::CellType BaseBeatmapCellModel::GenCellType(const BeatmapActionModel& action) {
    return action.nodeType() == NodeType::Single && action.actionType() == ActionType::Hold ? CellType::SingleHold
                                                                                             : CellType::SingleHit;
}

// The result is stored before the handler runs, so a handler that reads HitResult() sees the new
// grade. After Resign the handler is empty, and calling an empty std::function would throw.
void BaseBeatmapCellModel::SetHitResult(const Game::HitResult& r) {
    _hitResult = r;
    if (HitResultChangedHandler) HitResultChangedHandler(_hitResult);
}

void BaseBeatmapCellModel::SetHeadHitResult(const Game::HitResult& r) {
    _headHitResult = r;
    if (HeadHitResultChangedHandler) HeadHitResultChangedHandler(_headHitResult);
}

void BaseBeatmapCellModel::Resign() {
    HitResultChangedHandler = nullptr;
    HeadHitResultChangedHandler = nullptr;
}

bool BaseBeatmapCellModel::AllCheckPointHasHitResult() const { return !_hitResult.IsNone(); }
bool BaseBeatmapCellModel::IsValid(const BeatmapActionModel&) const { return false; }
void BaseBeatmapCellModel::InnerInvokeRefresh(const CellModelState& s) { _state = s; }
void BaseBeatmapCellModel::ProtectInvokeRefreshForHeadResult(const Game::HitResult& r) { SetHeadHitResult(r); }
void BaseBeatmapCellModel::ProtectInvokeRefreshForHitResult(const Game::HitResult& r) { SetHitResult(r); }
int32_t BaseBeatmapCellModel::RecycleTime() const { return 0; }
GameDetailKeyType BaseBeatmapCellModel::DepartureKeyType() const { return GameDetailKeyType::First; }
// A miss counts as a result but not as a valid score: it gives 1 here and 0 in
// ValidScoreResultTotalCount.
int32_t BaseBeatmapCellModel::ResultCount() const { return _hitResult.IsNone() ? 0 : 1; }
int32_t BaseBeatmapCellModel::ValidScoreResultTotalCount() const { return _hitResult.IsValidScore() ? 1 : 0; }
int32_t BaseBeatmapCellModel::ValidScoreResultCount(InnerHitResult grade) const {
    return _hitResult.innerHitResult == grade ? 1 : 0;
}
int32_t BaseBeatmapCellModel::CheckPointCount() const { return 1; }

bool BaseBeatmapCellModel::IsEqual(const BaseBeatmapCellModel& a, const BaseBeatmapCellModel& b) {
    return a.Model.ts == b.Model.ts && a.Model.key() == b.Model.key();
}

// The sum is taken in 64 bits before clamping: 2147483647 + 604 gives 2147484251, which is
// returned as 2147483647 instead of wrapping negative.
int32_t BaseBeatmapCellModel::SaturatedAdd(int64_t a, int64_t b) {
    const int64_t sum = a + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace Korvo::Game
