#pragma once
// A hold cell: a head plus timed checkpoints, one every sixteenth note of the song's tempo, each
// worth one scoring unit.
#include <optional>
#include <vector>

#include "playroom/rules/BaseBeatmapCellModel.h"

namespace Korvo::Game {

class HoldBeatmapCellModel : public BaseBeatmapCellModel {
public:
    HoldBeatmapCellModel(const BeatmapActionModel& action, std::optional<InitUserInfo> userInfo);
    HoldBeatmapCellModel(BeatmapActionModel&&, std::optional<InitUserInfo>) = delete; // would dangle

    const std::optional<InitUserInfo>& userInfo() const { return _userInfo; }
    // Ascending by time.
    const std::vector<CheckPointHitResult>& holdCheckPointHitResults() const { return _holdCheckPointHitResults; }

    // One-shot mark set when the hold is first finished.
    bool IsStoppedHoldEffect = false;
    int32_t JudgeInterval = 0;
    int32_t NeedJudgeCount = 0;

    // ms between checkpoints: a sixteenth note, (60000 / bpm) / 4 truncated. A tempo that is not
    // a positive finite number counts as the default tempo, and the interval is never below 1 ms,
    // so no beatmap can divide by zero here.
    static int32_t JudgeIntervalFor(float bpm);
    // Checkpoints of a hold: duration / interval truncated, at least 1 and at most
    // BeatmapLimits::kMaxCheckPointsPerHold.
    static int32_t NeedJudgeCountFor(int32_t duration, int32_t interval);

    bool AllCheckPointHasHitResult() const override;
    bool IsValid(const BeatmapActionModel& action) const override;
    void InnerInvokeRefresh(const CellModelState& s) override;
    int32_t RecycleTime() const override;
    GameDetailKeyType DepartureKeyType() const override;
    int32_t ResultCount() const override;
    int32_t ValidScoreResultTotalCount() const override;
    int32_t ValidScoreResultCount(InnerHitResult grade) const override;
    int32_t CheckPointCount() const override;

private:
    void ReplaceCheckPoint(const CheckPointHitResult& struck);

    std::optional<InitUserInfo> _userInfo;
    std::vector<CheckPointHitResult> _holdCheckPointHitResults;
};

} // namespace Korvo::Game
