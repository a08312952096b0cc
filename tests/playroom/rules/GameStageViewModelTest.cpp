/*
 * Keeps the books of a play: cells are judged, then recorded into score, combo and blood, and a
 * summary is read at the end. A cell must get its state first and be recorded second, because
 * Record books what the model holds at that moment. Booked units are remembered by key, so
 * recording a cell again without a new result changes no totals; several tests record twice to
 * prove it.
 */
#include "playroom/rules/GameStageViewModel.h"

#include <gtest/gtest.h>

#include <cmath>

#include "RulesTestSupport.h"

using namespace Korvo::Game;
using namespace Korvo::Game::Testing;

namespace {

CellModelState Effected(InnerHitResult g) { return {CellModelStateInnerState::Effected, std::nullopt, HitResult{g, 1}}; }
CellModelState Only(CellModelStateInnerState s) { return {s, std::nullopt, std::nullopt}; }
CellModelState HoldHead() {
    return {CellModelStateInnerState::Effecting, EffectingInfo{EffectingInfoState::Head, HitResult{InnerHitResult::Perfect, 1}, std::nullopt},
            std::nullopt};
}
CellModelState CheckPoint(int32_t at) {
    return {CellModelStateInnerState::Effecting,
            EffectingInfo{EffectingInfoState::HoldIntermediate, std::nullopt, CheckPointHitResult{at, HitResult{InnerHitResult::Perfect, 1}}},
            std::nullopt};
}

class Book : public ::testing::Test {
protected:
    void Build(std::vector<BeatmapActionModel> actions, int hp = 10) {
        context.hp = hp;
        context.sid = "s1";
        context.aid = "a1";
        stage = std::make_unique<Stage>(MakeBeatmap(std::move(actions)));
        // Assigning stage destroys the old provider, so the view model is pointed at the new one
        // before anything is judged. The closure is set again because some tests replace vm, which
        // loses it.
        vm.Refresh(&stage->provider);
        vm.SetScoreChangedClosure([this](int32_t score, int32_t combo, InnerHitResult g) {
            scores.push_back({score, combo, g});
        });
    }
    // Feeds a state to a cell and books it, as detection and the recycler do.
    void Judge(size_t i, const CellModelState& s) {
        stage->Model(i).InnerInvokeRefresh(s);
        vm.Record(stage->Model(i));
    }
    struct ScoreCall {
        int32_t score, combo;
        InnerHitResult grade;
    };

    // The scope takes the context's address, so the context is declared first and outlives it.
    FixedPlayRoomContext context;
    ScopedPlayRoomContext scope{&context};
    std::unique_ptr<Stage> stage;
    GameStageViewModel vm;
    std::vector<ScoreCall> scores;
};

} // namespace

TEST_F(Book, ATapIsBookedOnceWithTheScoreOfItsGrade) {
    Build({Tap(100, 0), Tap(200, 1), Tap(300, 2), Tap(400, 3)});
    vm.Record(stage->Model(0)); // nothing judged yet: nothing booked
    EXPECT_TRUE(scores.empty());
    int changes = 0;
    vm.SetResultChangedClosure([&](BaseBeatmapCellModel&) { ++changes; });
    Judge(0, Effected(InnerHitResult::Perfect));
    vm.Record(stage->Model(0));
    Judge(1, Effected(InnerHitResult::Great));
    Judge(2, Effected(InnerHitResult::Good));
    EXPECT_EQ(vm.Score, 6);
    EXPECT_EQ(vm.CurrentCombo, 3);
    EXPECT_EQ(changes, 4); // told on every call that books or could have
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(scores[1].score, 5);
    EXPECT_EQ(scores[1].combo, 2);
    EXPECT_EQ(scores[1].grade, InnerHitResult::Great);
    Judge(3, Only(CellModelStateInnerState::Invisible)); // recycled untouched
    vm.Record(stage->Model(3));
    EXPECT_EQ(vm.CurrentCombo, 0);
    EXPECT_EQ(vm.MAXCombo, 3);
    EXPECT_EQ(vm.Blood, 9);
    const ResultSummary s = vm.GetResultSummary();
    EXPECT_EQ(s.perfect, 1);
    EXPECT_EQ(s.great, 1);
    EXPECT_EQ(s.good, 1);
    EXPECT_EQ(s.miss, 1);
    EXPECT_FALSE(s.allCombo);
}

TEST_F(Book, AHoldBooksItsHeadAndEachCheckPointAndAMissedFinishOnce) {
    for (bool finishMiss : {false, true}) {
        scores.clear();
        // Booked keys start with the node ID, 0 in both rounds, so a fresh view model keeps the
        // first round's keys out of the second.
        vm = GameStageViewModel();
        Build({Hold(1000, 0, 900)}); // 7 checkpoints
        Judge(0, HoldHead());
        for (int32_t at : {1125, 1250, 1375}) {
            Judge(0, CheckPoint(at));
            vm.Record(stage->Model(0));
        }
        Judge(0, Effected(finishMiss ? InnerHitResult::Miss : InnerHitResult::Perfect));
        vm.Record(stage->Model(0));
        // Head and three checkpoints, each Perfect: 4 * 3 = 12.
        EXPECT_EQ(vm.Score, 12);
        EXPECT_EQ(vm.MAXCombo, 4);
        // Keys are node ID and running unit number, so the head is 0_1 and the third struck
        // checkpoint 0_4. A missed finish adds no unit, so it gets a _miss key of its own; under
        // plain 0_4 it would look already booked.
        EXPECT_TRUE(vm.IsRecorded("0_1"));
        EXPECT_TRUE(vm.IsRecorded("0_4"));
        EXPECT_EQ(vm.IsRecorded("0_4_miss"), finishMiss);
        EXPECT_EQ(vm.CurrentCombo, finishMiss ? 0 : 4);
        EXPECT_EQ(vm.Blood, finishMiss ? 9 : 10);
        const ResultSummary s = vm.GetResultSummary();
        EXPECT_EQ(s.perfect, 4);
        EXPECT_EQ(s.miss, finishMiss ? 1 : 0);
        EXPECT_EQ(scores.size(), finishMiss ? 5u : 4u);
    }
}

TEST_F(Book, AnUntouchedHoldIsBookedOnceAsAMiss) {
    Build({Hold(1000, 0, 900)});
    Judge(0, Only(CellModelStateInnerState::Miss)); // the miss refresher
    Judge(0, Only(CellModelStateInnerState::Invisible)); // then the recycler
    // With nothing struck the miss takes the first unit's key, so the recycler's second report
    // finds it booked and costs no more blood.
    EXPECT_TRUE(vm.IsRecorded("0_1"));
    EXPECT_EQ(vm.Blood, 9);
    EXPECT_EQ(vm.GetResultSummary().miss, 1);
}

TEST_F(Book, ARunOutOfBloodIsFollowedByAGracePeriodOfMusicTime) {
    struct Row {
        float second; // time of the miss after the revive
        int32_t blood;
    };
    // The grace period is 3000 ms from the death at 5000: 7999 is still inside and keeps the blood
    // at 1, while 8000 is outside and takes it.
    for (const Row& r : {Row{7999, 1}, Row{8000, 0}}) {
        vm = GameStageViewModel();
        Build({Tap(1, 0), Tap(2, 0)}, 1);
        // Set before the miss, since the time of death is read from it when the miss is booked.
        context.playingTime = 5000;
        Judge(0, Only(CellModelStateInnerState::Miss));
        EXPECT_EQ(vm.Blood, 0);
        EXPECT_EQ(vm.LatelyDeadTimestamp(), 5000.0f);
        EXPECT_EQ(vm.Increase(vm.CurrentMaxBlood, true), 1); // the revive
        context.playingTime = r.second;
        Judge(1, Only(CellModelStateInnerState::Miss));
        EXPECT_EQ(vm.Blood, r.blood) << r.second;
    }
}

TEST_F(Book, BloodComesFromTheStageAndStaysInItsBounds) {
    struct Row {
        int hp;
        int32_t blood;
    };
    for (const Row& r : {Row{5, 5}, Row{0, 1}, Row{-7, 1}}) {
        Build({}, r.hp);
        EXPECT_EQ(vm.Blood, r.blood);
        EXPECT_EQ(vm.CurrentMaxBlood, r.blood);
    }
    Build({Tap(1, 0)}, 5);
    std::vector<int32_t> told;
    vm.SetBloodChangedClosure([&](int32_t b, int32_t max) { told.push_back(b * 100 + max); });
    // The flag decides whether the closure is told. At the maximum, adding 100 changes nothing but
    // still reports 5 of 5 as 505; the loss to 3 goes unreported.
    EXPECT_EQ(vm.Increase(100, true), 5);
    EXPECT_EQ(vm.Increase(-2, false), 3);
    EXPECT_EQ(told, (std::vector<int32_t>{505}));
    EXPECT_EQ(vm.Sid, "s1");
    EXPECT_EQ(vm.Aid, "a1");
}

TEST_F(Book, AllComboCountsOnlyCountedMissesAndProgressIsTruncated) {
    Build({Tap(100, 0), Tap(200, 1), Hold(300, 2, 900)});
    Judge(0, Effected(InnerHitResult::Perfect));
    EXPECT_TRUE(vm.GetResultSummary().allCombo); // cells never booked do not count
    struct Row {
        float progress;
        int32_t percent;
    };
    // Progress is cut, not rounded, so 0.999 gives 99 and a play reads 100 once it is complete.
    // Values outside 0 to 1 are held to that range, and NaN becomes 0.
    for (const Row& r : {Row{0.999f, 99}, Row{0.5f, 50}, Row{1.0f, 100}, Row{0.0f, 0}, Row{1.02f, 100}, Row{-0.5f, 0},
                         Row{std::nanf(""), 0}}) {
        vm.RefreshProgress(r.progress);
        EXPECT_EQ(vm.GetResultSummary().progress, r.percent) << r.progress;
    }
}

TEST_F(Book, AHoldStillHeldIsLeftOutOfTheCountsButLaterCellsStillCount) {
    Build({Hold(100, 0, 900), Tap(200, 1)});
    // The head's 3 points are in the score already, 3 + 2 = 5, but its grade isn't counted until
    // the hold has a final result. Such a hold must be passed over without ending the count, or
    // the tap behind it would be lost.
    Judge(0, HoldHead()); // booked, no final result yet
    Judge(1, Effected(InnerHitResult::Great));
    const ResultSummary s = vm.GetResultSummary();
    EXPECT_EQ(s.perfect, 0);
    EXPECT_EQ(s.great, 1);
    EXPECT_EQ(s.score, 5);
}

TEST_F(Book, SummaryAndItsDictionary) {
    Build({Tap(100, 0), Hold(200, 1, 900)});
    Judge(0, Effected(InnerHitResult::Good));
    vm.RefreshProgress(0.42f);
    const ResultSummary s = vm.GetResultSummary();
    // One tap plus a hold's head and seven checkpoints make 9 units, and 9 * 3 = 27 is the score
    // if all are Perfect.
    EXPECT_EQ(s.nodeCount, 9);
    EXPECT_EQ(s.maxScore, 27);
    EXPECT_EQ(s.aid, "a1");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"sid", "s1"},   {"miss", "0"},      {"perfect", "0"},        {"great", "0"},      {"good", "1"},
        {"blood", "10"}, {"score", "1"},     {"max_combo", "1"},      {"all_combo", "True"}, {"node_count", "9"},
        {"max_score", "27"}, {"top_star", "0"}, {"progress", "42"},
    };
    EXPECT_EQ(s.ToDict(), expected);
    ResultSummary missed = s;
    missed.allCombo = false;
    EXPECT_EQ(missed.ToDict()[8].second, "False");
}
