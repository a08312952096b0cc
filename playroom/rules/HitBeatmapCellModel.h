#pragma once
// A single-tap cell: one scoring unit, head and final result always the same.
#include <optional>

#include "playroom/rules/BaseBeatmapCellModel.h"

namespace Korvo::Game {

class HitBeatmapCellModel : public BaseBeatmapCellModel {
public:
    HitBeatmapCellModel(const BeatmapActionModel& action, std::optional<InitUserInfo> userInfo);
    HitBeatmapCellModel(BeatmapActionModel&&, std::optional<InitUserInfo>) = delete; // would dangle

    const std::optional<InitUserInfo>& userInfo() const { return _userInfo; }

    bool IsValid(const BeatmapActionModel& action) const override;
    void InnerInvokeRefresh(const CellModelState& s) override;
    void ProtectInvokeRefreshForHitResult(const Game::HitResult& r) override;
    int32_t RecycleTime() const override;
    GameDetailKeyType DepartureKeyType() const override;

private:
    std::optional<InitUserInfo> _userInfo;
};

} // namespace Korvo::Game
