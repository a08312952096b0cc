/*
 * Judges a hold by its head, a row of timed checkpoints and a final result. The constructor lays
 * out the empty checkpoints from tempo and duration, and InnerInvokeRefresh fills in results as
 * states arrive. The counting methods then read head and checkpoints, which gives
 * GameStageViewModel its booking keys and summary counts.
 */
#include "playroom/rules/HoldBeatmapCellModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/NotificationHub.h"
#include "playroom/rules/GameDetailConstant.h"
#include "playroom/rules/PlayRoomNotifications.h"

namespace Korvo::Game {

using Quorlin::Platform::NotificationArgs;
using Quorlin::Platform::NotificationHub;

// A quarter of a beat in whole milliseconds: 120 bpm gives 500 * 0.25 = 125, and 130 bpm gives
// 115.38, cut to 115. A tempo that is zero, negative or not finite falls back to the initial one.
int32_t HoldBeatmapCellModel::JudgeIntervalFor(float bpm) {
    const double tempo = (std::isfinite(bpm) && bpm > 0.0f) ? static_cast<double>(bpm)
                                                             : static_cast<double>(BeatmapActionModel::kInitialBpm);
    const double interval = std::trunc((60000.0 / tempo) * 0.25);
    // Tempos above 15000 bpm would truncate to 0; the interval stays at least 1 so that
    // checkpoints keep moving forward.
    if (!(interval >= 1.0)) return 1;
    if (interval >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(interval);
}

// Whole intervals that fit in the duration: 1000 ms at 115 gives 8. Short, zero and negative
// durations still give 1, so a hold has at least one checkpoint, and the cap bounds the list for
// very long ones.
int32_t HoldBeatmapCellModel::NeedJudgeCountFor(int32_t duration, int32_t interval) {
    const double count = std::trunc(static_cast<double>(duration) / static_cast<double>(std::max(interval, 1)));
    if (count <= 1.0) return 1;
    return static_cast<int32_t>(std::min<double>(count, BeatmapLimits::kMaxCheckPointsPerHold));
}

HoldBeatmapCellModel::HoldBeatmapCellModel(const BeatmapActionModel& action, std::optional<InitUserInfo> userInfo)
    : BaseBeatmapCellModel(action), _userInfo(userInfo) {
    JudgeInterval = JudgeIntervalFor(action.bpm);
    NeedJudgeCount = NeedJudgeCountFor(action.duration, JudgeInterval);
    const int64_t ts = action.ts;
    _holdCheckPointHitResults.reserve(static_cast<size_t>(NeedJudgeCount));
    if (NeedJudgeCount == 1) {
        // A short hold is checked once, one frame before its end (never before its head).
        const int64_t at = std::max(ts, ts + action.duration - GameDetailConstant::OneFrameTimestamp);
        _holdCheckPointHitResults.push_back({SaturatedAdd(at, 0), std::nullopt});
    } else {
        // Counting from 1 leaves the start to the head. A hold at 2000 with interval 115 and 8
        // checks gets 2115, 2230 and so on up to 2920.
        for (int32_t k = 1; k <= NeedJudgeCount; ++k) {
            _holdCheckPointHitResults.push_back({SaturatedAdd(ts, int64_t{k} * JudgeInterval), std::nullopt});
        }
    }
}

// Asks only whether a result is present, not whether it scores.
bool HoldBeatmapCellModel::AllCheckPointHasHitResult() const {
    return std::all_of(_holdCheckPointHitResults.begin(), _holdCheckPointHitResults.end(),
                       [](const CheckPointHitResult& c) { return c.hitResult.has_value(); });
}

bool HoldBeatmapCellModel::IsValid(const BeatmapActionModel& action) const {
    return action.actionType() == ActionType::Hold;
}

// The given time must be one already in the list. A time that matches none is inserted as an extra
// checkpoint, which raises CheckPointCount.
void HoldBeatmapCellModel::ReplaceCheckPoint(const CheckPointHitResult& struck) {
    // The struck checkpoint takes the place of the empty one of the same time; the list stays
    // sorted. Done in place so striking a checkpoint does not rebuild the list.
    auto& list = _holdCheckPointHitResults;
    std::erase_if(list, [&](const CheckPointHitResult& c) { return c.checkPointTimeInterval == struck.checkPointTimeInterval; });
    auto at = std::upper_bound(list.begin(), list.end(), struck.checkPointTimeInterval,
                               [](int32_t t, const CheckPointHitResult& c) { return t < c.checkPointTimeInterval; });
    list.insert(at, struck);
}

void HoldBeatmapCellModel::InnerInvokeRefresh(const CellModelState& s) {
    BaseBeatmapCellModel::InnerInvokeRefresh(s);
    const Game::HitResult miss{InnerHitResult::Miss, 0.0};
    switch (s.State) {
    case CellModelStateInnerState::Miss:
        // A head that was struck keeps its grade; Record recognises the closing miss by a scoring
        // head beside a missed final result.
        if (HeadHitResult().IsNone()) SetHeadHitResult(miss);
        SetHitResult(miss);
        break;
    // Stores head or checkpoint but no final result, so a hold in progress stays out of the
    // summary.
    case CellModelStateInnerState::Effecting:
        if (!s.EffectingInfo) break;
        if (s.EffectingInfo->State == EffectingInfoState::Head && s.EffectingInfo->HitResult) {
            ProtectInvokeRefreshForHeadResult(*s.EffectingInfo->HitResult);
        } else if (s.EffectingInfo->State == EffectingInfoState::HoldIntermediate && s.EffectingInfo->CheckPointHitResult) {
            ReplaceCheckPoint(*s.EffectingInfo->CheckPointHitResult);
        }
        break;
    case CellModelStateInnerState::Effected:
        // Only the last checkpoint decides whether the fade is posted; earlier gaps do not matter.
        if (!_holdCheckPointHitResults.empty() && _holdCheckPointHitResults.back().IsValidResult()) {
            NotificationHub::Default().Post(PlayRoomNotifications::PlayRoomFadeLighting,
                                            NotificationArgs{static_cast<int64_t>(Model.key())});
        }
        if (s.HitResult) SetHitResult(*s.HitResult);
        break;
    case CellModelStateInnerState::Invisible:
        // Only a hold whose head was never judged becomes a miss here; one with a head result is
        // left as it is.
        if (HeadHitResult().IsNone()) {
            SetHeadHitResult(miss);
            SetHitResult(miss);
        }
        break;
    default:
        break;
    }
}

// Measured from the end of the hold, not its head, so a long hold is not recycled while it is
// still being held.
int32_t HoldBeatmapCellModel::RecycleTime() const {
    return SaturatedAdd(int64_t{Model.ts} + Model.duration, GameDetailConstant::HoldRecycleDeltaTime);
}

GameDetailKeyType HoldBeatmapCellModel::DepartureKeyType() const { return Model.key(); }

// Counts head and checkpoints with any result, misses included. The final result is not counted,
// which is why the booking key needs its own miss flag.
int32_t HoldBeatmapCellModel::ResultCount() const {
    int32_t n = HeadHitResult().IsNone() ? 0 : 1;
    for (const auto& c : _holdCheckPointHitResults) n += c.hitResult ? 1 : 0;
    return n;
}

// Like ResultCount, but only for results that score; the two differ once a head or checkpoint is
// missed.
int32_t HoldBeatmapCellModel::ValidScoreResultTotalCount() const {
    int32_t n = HeadHitResult().IsValidScore() ? 1 : 0;
    for (const auto& c : _holdCheckPointHitResults) n += c.IsValidResult() ? 1 : 0;
    return n;
}

// A hold yields at most one miss, taken from its final result. With the head and three checkpoints
// struck before it breaks off, it reports Perfect 4 and Miss 1.
int32_t HoldBeatmapCellModel::ValidScoreResultCount(InnerHitResult grade) const {
    // Head and checkpoints are always struck Perfect, so a hold's units all count as Perfect.
    switch (grade) {
    case InnerHitResult::Miss: return HitResult().innerHitResult == InnerHitResult::Miss ? 1 : 0;
    case InnerHitResult::Perfect: return ValidScoreResultTotalCount();
    default: return 0;
    }
}

// The extra one is the head: 8 checkpoints make 9 scoring units towards NodeCount.
int32_t HoldBeatmapCellModel::CheckPointCount() const {
    return static_cast<int32_t>(_holdCheckPointHitResults.size()) + 1;
}

} // namespace Korvo::Game
