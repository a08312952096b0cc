/*
 * Books each result of a cell once and derives score, combo and blood from it. Record builds an
 * integer key from the cell's node and result count; a key already in recordedIDs changes no
 * totals, and a new one leads either to the miss branch or to the scoring branch. The closures are
 * told after the totals have changed. GetResultSummary later reads the booked cells again through
 * raw pointers, so the provider's models must live until then.
 */
#include "playroom/rules/GameStageViewModel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

#include "playroom/rules/PlayRoomContext.h"

namespace Korvo::Game {

// Fills blood to its maximum and takes the timeline, but leaves score, combo and booked keys as
// they are. Without a context the ids are empty and blood is 1, so the maximum is never below 1
// here.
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
    if (provider != nullptr) {
        // A hold books its head, each checkpoint and perhaps a closing miss.
        const size_t units = static_cast<size_t>(std::max(provider->NodeCount, 0)) + provider->TimelineModels.size() * 2;
        recordedIDs.Reserve(units);
        recordedValidIDs.Reserve(units);
        _recordedCellSet.Reserve(provider->TimelineModels.size());
        recordedCellModels.reserve(provider->TimelineModels.size());
    }
}

// The low half stays zero: node 7 gives 0x0000000700000000.
uint64_t GameStageViewModel::HitKey(int32_t nodeId) { return uint64_t{static_cast<uint32_t>(nodeId)} << 32; }

// Bit 31 keeps a hold's key apart from HitKey of the same node, even at count 0. Node 7 with 3
// results gives 0x0000000780000003, and 0x00000007C0000003 with the miss flag.
uint64_t GameStageViewModel::HoldKey(int32_t nodeId, int32_t count, bool miss) {
    // Counts are bounded by the beatmap's cap on scoring units, far below 2^30.
    const auto c = static_cast<uint32_t>(count) & 0x3fffffffu;
    return HitKey(nodeId) | (uint64_t{1} << 31) | (uint64_t{miss ? 1u : 0u} << 30) | c;
}

// Parses the written key back into the integer key and looks it up among the booked results, so
// "7_3_miss" becomes HoldKey(7, 3, true). Malformed text and numbers outside int32 give false.
bool GameStageViewModel::IsRecorded(const std::string& resultKey) const {
    // "<id>", "<id>_<count>" or "<id>_<count>_miss"
    const auto number = [](const std::string& s, size_t from, size_t to, int32_t& out) {
        if (from >= to) return false;
        int64_t v = 0;
        bool negative = false;
        if (s[from] == '-') {
            negative = true;
            if (++from >= to) return false;
        }
        for (size_t i = from; i < to; ++i) {
            // Testing v before it is multiplied keeps it far inside int64 however many digits
            // follow; the exact int32 limit is checked once the sign is known, so -2147483648
            // still parses.
            if (s[i] < '0' || s[i] > '9' || v > INT32_MAX) return false;
            v = v * 10 + (s[i] - '0');
        }
        v = negative ? -v : v;
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int32_t>(v);
        return true;
    };
    const size_t first = resultKey.find('_');
    int32_t id = 0;
    if (!number(resultKey, 0, first == std::string::npos ? resultKey.size() : first, id)) return false;
    if (first == std::string::npos) return recordedIDs.Contains(HitKey(id));
    const size_t second = resultKey.find('_', first + 1);
    int32_t count = 0;
    if (!number(resultKey, first + 1, second == std::string::npos ? resultKey.size() : second, count)) return false;
    // The rest must be exactly "_miss"; "7_3_missed" is refused.
    if (second != std::string::npos && resultKey.compare(second, std::string::npos, "_miss") != 0) return false;
    return recordedIDs.Contains(HoldKey(id, count, second != std::string::npos));
}

// Call this after each new result of a cell. The key holds the current count, so a hold that
// gained two results between calls is booked for the later one only. A cell without results
// returns before any closure is told.
void GameStageViewModel::Record(BaseBeatmapCellModel& m) {
    const int32_t resultCount = m.ResultCount();
    if (resultCount <= 0) return;

    const int32_t nodeID = m.Model.nodeID;
    uint64_t resultKey = 0;
    uint64_t scoringKey = 0;
    InnerHitResult grade;
    if (m.CellType == CellType::SingleHold) {
        // A hold that breaks off after a good head gains no further result, so its count stays the
        // same. The flag makes a new key: after "7_3" the closing miss is booked as "7_3_miss".
        const bool closingMiss =
            m.HeadHitResult().IsValidScore() && m.HitResult().innerHitResult == InnerHitResult::Miss;
        resultKey = HoldKey(nodeID, resultCount, closingMiss);
        // Counts scoring results only, so a result that adds none meets a key already in
        // recordedValidIDs and earns nothing.
        scoringKey = HoldKey(nodeID, m.ValidScoreResultTotalCount(), false);
        grade = m.HeadHitResult().innerHitResult;
    } else if (m.CellType == CellType::SingleHit) {
        resultKey = scoringKey = HitKey(nodeID);
        grade = m.HitResult().innerHitResult;
    } else {
        if (ResultChangedClosure) ResultChangedClosure(m);
        return;
    }

    if (recordedIDs.Insert(resultKey)) {
        // Keyed by the object's address, so a hold with many booked results enters the summary
        // list once.
        if (_recordedCellSet.Insert(reinterpret_cast<uintptr_t>(&m))) {
            recordedCellModels.push_back(&m);
            // The first booking of a cell carries its strike (a tap's result, a hold's head).
            const HitResult& struck = m.CellType == CellType::SingleHold ? m.HeadHitResult() : m.HitResult();
            // A cell at 1000 struck at 1030 reports +30; a negative offset means an early strike.
            if (PressTimedClosure && struck.IsValidScore())
                PressTimedClosure(static_cast<float>(struck.timestamp - m.Model.ts), struck.innerHitResult);
        }
        if (m.HitResult().innerHitResult == InnerHitResult::Miss) {
            const float now = PlayRoomContext::PlayingTime();
            CurrentCombo = 0;
            Blood = std::max(Blood - GameDetailConstant::Blood::OneMissReduce, 0);
            // Checked before the time is stamped below, so the miss that empties the blood does
            // not refill it. With blood gone at 10000, a miss at 12000 refills it and one at 13000
            // does not. The refill leaves the stamp alone, so it does not extend the period.
            if (_latelyDeadTimestamp && *_latelyDeadTimestamp > 0.0f && now - *_latelyDeadTimestamp < kGracePeriodMs) {
                Blood = CurrentMaxBlood;
            }
            if (Blood <= 0) _latelyDeadTimestamp = now;
            NotifyBloodChanged();
            NotifyScoreChanged(InnerHitResult::Miss);
        } else if (recordedValidIDs.Insert(scoringKey)) {
            CurrentCombo += 1;
            MAXCombo = std::max(MAXCombo, CurrentCombo);
            Score += GameDetailConstant::HitScore(grade);
            NotifyScoreChanged(grade);
        }
    }
    // Told for repeated results too, unlike the score and blood closures.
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
    // Three points per unit, multiplied in 64 bits: 800000000 units would give 2400000000, which
    // is held to INT32_MAX.
    s.maxScore = static_cast<int32_t>(std::min<int64_t>(int64_t{3} * s.nodeCount, INT32_MAX));
    s.topStar = 0;
    // Percent, truncated; a progress outside 0..1 (a clock past the song's end, a duration of 0)
    // is held to the range rather than reported as 102 % or an undefined number.
    const float p = std::isfinite(Progress) ? std::clamp(Progress, 0.0f, 1.0f) : 0.0f;
    s.progress = static_cast<int32_t>(p * 100.0f);
    return s;
}

// Adds in 64 bits and caps at the maximum: 90 plus 20 with a maximum of 100 gives 100. Returns the
// new blood whether or not the display is told.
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
