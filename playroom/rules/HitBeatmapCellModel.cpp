/*
 * Turns the state changes of a tap into its one result. A miss, a strike and a cell that vanishes
 * unjudged all end in ProtectInvokeRefreshForHitResult, which writes head and final result
 * together.
 */
#include "playroom/rules/HitBeatmapCellModel.h"

#include "platform/core/NotificationHub.h"
#include "playroom/rules/GameDetailConstant.h"
#include "playroom/rules/PlayRoomNotifications.h"

namespace Korvo::Game {

using Quorlin::Platform::NotificationArgs;
using Quorlin::Platform::NotificationHub;

// The action must outlive the cell, since the model refers to it rather than keeping its own.
HitBeatmapCellModel::HitBeatmapCellModel(const BeatmapActionModel& action, std::optional<InitUserInfo> userInfo)
    : BaseBeatmapCellModel(action), _userInfo(userInfo) {}

bool HitBeatmapCellModel::IsValid(const BeatmapActionModel& action) const {
    return action.actionType() == ActionType::Hit;
}

void HitBeatmapCellModel::InnerInvokeRefresh(const CellModelState& s) {
    BaseBeatmapCellModel::InnerInvokeRefresh(s);
    switch (s.State) {
    case CellModelStateInnerState::Miss:
        ProtectInvokeRefreshForHitResult({InnerHitResult::Miss, 0.0});
        break;
    case CellModelStateInnerState::Effected:
        // An Effected state without a result neither posts an effect nor stores anything.
        if (s.HitResult) {
            // The effect goes out before the result is stored, so the lane flashes in the same
            // frame the view hides the cell.
            const bool dual = _userInfo && _userInfo->DualPressure;
            NotificationHub::Default().Post(dual ? PlayRoomNotifications::PlayRoomDualPressureNeedEffect
                                                 : PlayRoomNotifications::PlayRoomHitNeedEffect,
                                            NotificationArgs{static_cast<int64_t>(Model.key())});
            ProtectInvokeRefreshForHitResult(*s.HitResult);
        }
        break;
    case CellModelStateInnerState::Invisible:
        // Struck cells turn invisible too; without this test their grade would be overwritten by a
        // miss.
        if (!HasResult()) ProtectInvokeRefreshForHitResult({InnerHitResult::Miss, 0.0});
        break;
    default:
        break;
    }
}

void HitBeatmapCellModel::ProtectInvokeRefreshForHitResult(const Game::HitResult& r) {
    SetHeadHitResult(r);
    SetHitResult(r);
}

// The deltas are added in 64 bits and the sum with the timestamp saturates, so a very late cell
// does not wrap to a negative time.
int32_t HitBeatmapCellModel::RecycleTime() const {
    return SaturatedAdd(Model.ts, int64_t{GameDetailConstant::HitRecycleDeltaTime} + GameDetailConstant::OneFrameTimestamp);
}

GameDetailKeyType HitBeatmapCellModel::DepartureKeyType() const { return Model.key(); }

} // namespace Korvo::Game
