#pragma once
// The bookkeeper of one play: turns judged cells into score, combo and blood, tells the display
// about each change and condenses the play into a ResultSummary at the end. Record() may be called
// any number of times for the same cell; each scoring unit is booked once.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "playroom/rules/BaseBeatmapCellModel.h"
#include "playroom/rules/GameDetailConstant.h"
#include "playroom/rules/GameStageDataProvider.h"
#include "playroom/rules/RecordedKeySet.h"
#include "playroom/rules/ResultSummary.h"

namespace Korvo::Game {

class GameStageViewModel {
public:
    // After blood runs out, misses within this much music time refill it instead (the grace
    // period after a revive).
    static constexpr float kGracePeriodMs = 3000.0f;

    using BloodChanged = std::function<void(int32_t blood, int32_t maxBlood)>;
    using ScoreChanged = std::function<void(int32_t score, int32_t combo, InnerHitResult grade)>;
    using ResultChanged = std::function<void(BaseBeatmapCellModel& cellModel)>;
    // A tap or a hold's head was struck: its offset from perfect (judged time minus the cell's
    // time, ms) and its grade. Told once per cell.
    using PressTimed = std::function<void(float offsetMs, InnerHitResult grade)>;

    int32_t Score = 0;
    int32_t Blood = GameDetailConstant::Blood::Initial;
    int32_t CurrentMaxBlood = GameDetailConstant::Blood::MAX;
    int32_t CurrentCombo = 0;
    int32_t MAXCombo = 0;
    int32_t ResurgenceCount = 0;
    std::string Sid;
    std::string Aid;
    float Progress = 0.0f;
    const GameStageDataProvider* Provider = nullptr; // not owned

    // Stage ids and blood (at least 1) from the play room context; the timeline.
    void Refresh(const GameStageDataProvider* provider);
    void Record(BaseBeatmapCellModel& cellModel);
    ResultSummary GetResultSummary() const;

    int32_t Increase(int32_t blood, bool notify);
    void RefreshScore(int32_t score) { Score = score; }
    void RefreshCombo(int32_t combo) { MAXCombo = std::max(MAXCombo, combo); }
    void RefreshProgress(float p) { Progress = p; }
    void NotifyBloodChanged();
    void NotifyScoreChanged(InnerHitResult grade);

    void SetBloodChangedClosure(BloodChanged c) { BloodChangedClosure = std::move(c); }
    void SetScoreChangedClosure(ScoreChanged c) { ScoreChangedClosure = std::move(c); }
    void SetResultChangedClosure(ResultChanged c) { ResultChangedClosure = std::move(c); }
    void SetPressTimedClosure(PressTimed c) { PressTimedClosure = std::move(c); }

    std::optional<float> LatelyDeadTimestamp() const { return _latelyDeadTimestamp; }
    // Whether a result was booked, by its written key: "<node id>" for a single hit,
    // "<node id>_<results>" or "<node id>_<results>_miss" for a hold.
    bool IsRecorded(const std::string& resultKey) const;

    // The booking keys as integers: the node id in the high half; in the low half, for a hold,
    // a hold flag, a miss flag and the count (of results, or of scoring results).
    static uint64_t HitKey(int32_t nodeId);
    static uint64_t HoldKey(int32_t nodeId, int32_t count, bool miss);

private:
    std::optional<float> _latelyDeadTimestamp;
    BloodChanged BloodChangedClosure = [](int32_t, int32_t) {};
    ScoreChanged ScoreChangedClosure = [](int32_t, int32_t, InnerHitResult) {};
    ResultChanged ResultChangedClosure = [](BaseBeatmapCellModel&) {};
    PressTimed PressTimedClosure;
    // Sized for the whole timeline in Refresh, so booking in the middle of a song allocates
    // nothing.
    RecordedKeySet recordedIDs;
    // Insertion order matters for the summary; the set beside it answers "already in?".
    std::vector<BaseBeatmapCellModel*> recordedCellModels;
    RecordedKeySet _recordedCellSet;
    RecordedKeySet recordedValidIDs;
};

} // namespace Korvo::Game
