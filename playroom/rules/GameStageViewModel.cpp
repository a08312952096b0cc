#include "playroom/rules/GameStageViewModel.h"

#include <algorithm>
#include <cmath>

#include "playroom/rules/PlayRoomContext.h"

namespace Korvo::Game {

void GameStageViewModel::Refresh(const GameStageDataProvider* provider) {
    if (const IPlayRoomContext* context = PlayRoomContext::Current()) {
        Sid = context->StageSid();
        Aid = context->StageAid();
        Blood = CurrentMaxBlood = std::max(context->StageHP(), 1);
    } else {
        Sid.clear();
        Aid.clear();
        Blood = CurrentMaxBlood = 1;
    }
    Provider = provider;
}

void GameStageViewModel::Record(BaseBeatmapCellModel& m) {
    const int32_t resultCount = m.ResultCount();
    if (resultCount <= 0) return;

    const std::string nodeID = std::to_string(m.Model.nodeID);
    std::string resultKey;
    std::string scoringKey;
    InnerHitResult grade;
    if (m.CellType == CellType::SingleHold) {
        resultKey = nodeID + "_" + std::to_string(resultCount);
        if (m.HeadHitResult().IsValidScore() && m.HitResult().innerHitResult == InnerHitResult::Miss) resultKey += "_miss";
        scoringKey = nodeID + "_" + std::to_string(m.ValidScoreResultTotalCount());
        grade = m.HeadHitResult().innerHitResult;
    } else if (m.CellType == CellType::SingleHit) {
        resultKey = scoringKey = nodeID;
        grade = m.HitResult().innerHitResult;
    } else {
        if (ResultChangedClosure) ResultChangedClosure(m);
        return;
    }

    if (recordedIDs.insert(resultKey).second) {
        if (_recordedCellSet.insert(&m).second) recordedCellModels.push_back(&m);
        if (m.HitResult().innerHitResult == InnerHitResult::Miss) {
            const float now = PlayRoomContext::PlayingTime();
            CurrentCombo = 0;
            Blood = std::max(Blood - GameDetailConstant::Blood::OneMissReduce, 0);
            if (_latelyDeadTimestamp && *_latelyDeadTimestamp > 0.0f && now - *_latelyDeadTimestamp < kGracePeriodMs) {
                Blood = CurrentMaxBlood;
            }
            if (Blood <= 0) _latelyDeadTimestamp = now;
            NotifyBloodChanged();
            NotifyScoreChanged(InnerHitResult::Miss);
        } else if (recordedValidIDs.insert(scoringKey).second) {
            CurrentCombo += 1;
            MAXCombo = std::max(MAXCombo, CurrentCombo);
            Score += GameDetailConstant::HitScore(grade);
            NotifyScoreChanged(grade);
        }
    }
    if (ResultChangedClosure) ResultChangedClosure(m);
}

ResultSummary GameStageViewModel::GetResultSummary() const {
    ResultSummary s;
    for (const BaseBeatmapCellModel* m : recordedCellModels) {
        // A hold still being held has booked its head but has no final result: it is left out
        // of the counts, and the cells booked after it still count.
        if (m->HitResult().IsNone()) continue;
        s.miss += m->ValidScoreResultCount(InnerHitResult::Miss);
        s.perfect += m->ValidScoreResultCount(InnerHitResult::Perfect);
        s.great += m->ValidScoreResultCount(InnerHitResult::Great);
        s.good += m->ValidScoreResultCount(InnerHitResult::Good);
    }
    s.sid = Sid;
    s.aid = Aid;
    s.blood = Blood;
    s.score = Score;
    s.maxCombo = MAXCombo;
    s.allCombo = s.miss == 0;
    s.nodeCount = Provider ? Provider->NodeCount : 0;
    s.maxScore = static_cast<int32_t>(std::min<int64_t>(int64_t{3} * s.nodeCount, INT32_MAX));
    s.topStar = 0;
    // Percent, truncated; a progress outside 0..1 (a clock past the song's end, a duration of 0)
    // is held to the range rather than reported as 102 % or an undefined number.
    const float p = std::isfinite(Progress) ? std::clamp(Progress, 0.0f, 1.0f) : 0.0f;
    s.progress = static_cast<int32_t>(p * 100.0f);
    return s;
}

int32_t GameStageViewModel::Increase(int32_t blood, bool notify) {
    Blood = static_cast<int32_t>(std::min<int64_t>(int64_t{Blood} + blood, CurrentMaxBlood));
    if (notify) NotifyBloodChanged();
    return Blood;
}

// A closure set to empty means nobody listens.
void GameStageViewModel::NotifyBloodChanged() {
    if (BloodChangedClosure) BloodChangedClosure(Blood, CurrentMaxBlood);
}
void GameStageViewModel::NotifyScoreChanged(InnerHitResult grade) {
    if (ScoreChangedClosure) ScoreChangedClosure(Score, CurrentCombo, grade);
}

} // namespace Korvo::Game
