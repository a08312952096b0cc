#pragma once
#include <memory>
#include <optional>

#include "playroom/rules/BaseBeatmapCellModel.h"

namespace Korvo::Game {

class BeatmapCellHelper {
public:
    // A hold model for action type 2, a tap model for everything else. The action must outlive
    // the model.
    static std::unique_ptr<BaseBeatmapCellModel> GenCellModel(const BeatmapActionModel& action,
                                                              std::optional<InitUserInfo> userInfo);
    static std::unique_ptr<BaseBeatmapCellModel> GenCellModel(BeatmapActionModel&&, std::optional<InitUserInfo>) = delete;
};

} // namespace Korvo::Game
