/*
 * Picks the model class by action type; the test must agree with GenCellType, because
 * CollisionDetection casts a model to the tap or hold class by its CellType, unchecked.
 */
#include "playroom/rules/BeatmapCellHelper.h"

#include "playroom/rules/HitBeatmapCellModel.h"
#include "playroom/rules/HoldBeatmapCellModel.h"

namespace Korvo::Game {

std::unique_ptr<BaseBeatmapCellModel> BeatmapCellHelper::GenCellModel(const BeatmapActionModel& action,
                                                                       std::optional<InitUserInfo> userInfo) {
    if (action.at == 2) return std::make_unique<HoldBeatmapCellModel>(action, userInfo);
    return std::make_unique<HitBeatmapCellModel>(action, userInfo);
}

} // namespace Korvo::Game
