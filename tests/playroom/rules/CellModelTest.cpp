/*
 * Puts taps and holds through their cell models and checks what comes out: lane and kind,
 * checkpoint times, results, effects and counts. The action fixes a cell's timing when the model
 * is built; after that, InnerInvokeRefresh feeds in states, and the model updates its head and
 * final result, calls its handlers and posts effects that an EffectRecorder picks up. The last
 * test works through a Stage, where binding a view cuts the model off from earlier handlers.
 */
#include <gtest/gtest.h>

#include "RulesTestSupport.h"
#include "playroom/rules/BeatmapCellHelper.h"
#include "playroom/rules/EnumExtension.h"

using namespace Korvo::Game;
using namespace Korvo::Game::Testing;

namespace {
CellModelState Effected(InnerHitResult g, double t) { return {CellModelStateInnerState::Effected, std::nullopt, HitResult{g, t}}; }
// Carries no grade, so a result the model shows afterwards is one it filled in by itself.
CellModelState Only(CellModelStateInnerState s) { return {s, std::nullopt, std::nullopt}; }
} // namespace

// Raw keys 0, 1 and 2 name the first three lanes and the other values tried fall to the fourth, so
// 7 and -1 both give Forth.
TEST(BeatmapActionModel, LaneAndKindFromTheRawValues) {
    struct Row {
        int32_t key;
        GameDetailKeyType lane;
    };
    for (const Row& r : {Row{0, GameDetailKeyType::First}, Row{1, GameDetailKeyType::Second}, Row{2, GameDetailKeyType::Third},
                         Row{3, GameDetailKeyType::Forth}, Row{7, GameDetailKeyType::Forth}, Row{-1, GameDetailKeyType::Forth}}) {
        EXPECT_EQ(Tap(0, r.key).key(), r.lane) << r.key;
    }
    for (int32_t at : {0, 1, 3, -2}) {
        BeatmapActionModel a = Tap(0, 0);
        a.at = at;
        EXPECT_EQ(a.actionType(), ActionType::Hit) << at;
        EXPECT_EQ(BeatmapCellHelper::GenCellModel(a, std::nullopt)->CellType, CellType::SingleHit);
    }
    const BeatmapActionModel holdAction = Hold(0, 0, 500);
    const auto hold = BeatmapCellHelper::GenCellModel(holdAction, std::nullopt);
    EXPECT_EQ(hold->CellType, CellType::SingleHold);
    EXPECT_NE(dynamic_cast<HoldBeatmapCellModel*>(hold.get()), nullptr);
}

TEST(EnumExtension, GradesLanesAndNames) {
    EXPECT_FALSE(EnumExtension::IsValidScore(InnerHitResult::None));
    EXPECT_FALSE(EnumExtension::IsValidScore(InnerHitResult::Miss));
    EXPECT_TRUE(EnumExtension::IsValidScore(InnerHitResult::Good));
    EXPECT_TRUE(EnumExtension::IsValidScore(InnerHitResult::Perfect));
    EXPECT_EQ(EnumExtension::LiteralValue(GameDetailKeyType::Third), "third");
    // Values outside the enums are handled in two ways: a lane such as 9 reads as the fourth,
    // while a grade such as 42 is printed as its number.
    EXPECT_EQ(EnumExtension::LiteralValue(static_cast<GameDetailKeyType>(9)), "forth");
    EXPECT_TRUE(EnumExtension::IsLeft(GameDetailKeyType::Second));
    EXPECT_FALSE(EnumExtension::IsLeft(GameDetailKeyType::Third));
    EXPECT_TRUE(EnumExtension::Last(GameDetailKeyType::Forth));
    EXPECT_EQ(EnumExtension::ToDescription(InnerHitResult::Perfect), "Perfect");
    EXPECT_EQ(EnumExtension::ToDescription(TouchState::EndEffected), "EndEffected");
    EXPECT_EQ(EnumExtension::ToDescription(BeatmapDifficulty::Easy), "Easy");
    EXPECT_EQ(EnumExtension::ToDescription(static_cast<InnerHitResult>(42)), "42");
}

TEST(HoldBeatmapCellModel, CheckPointsFromDurationAndTempo) {
    struct Row {
        float bpm;
        int32_t duration;
        int32_t interval;
        std::vector<int32_t> offsets; // checkpoint times minus ts
    };
    // The interval is a quarter of a beat: 60000 / 120 / 4 = 125 ms, and 60000 / 100 / 4 = 150 ms.
    // Checkpoints sit at its multiples up to and including the end, so 900 ms at 125 gives seven,
    // the last at 875, and 250 ms gives one right on the end. A hold too short for one interval
    // still gets a checkpoint, 16 ms before its end: 100 - 16 = 84.
    const Row rows[] = {
        {120.0f, 900, 125, {125, 250, 375, 500, 625, 750, 875}},
        {120.0f, 250, 125, {125, 250}},
        {120.0f, 100, 125, {84}}, // shorter than one interval: one frame before the end
        {120.0f, 0, 125, {0}},
        {120.0f, -50, 125, {0}},  // never before the head
        {100.0f, 450, 150, {150, 300, 450}},
        {0.0f, 312, 156, {156, 312}},  // no tempo: the default tempo
        {-60.0f, 312, 156, {156, 312}},
        {1e9f, 3, 1, {1, 2, 3}},       // absurd tempo: never below 1 ms
    };
    for (const Row& r : rows) {
        BeatmapActionModel a = Hold(1000, 2, r.duration);
        a.bpm = r.bpm;
        HoldBeatmapCellModel m(a, std::nullopt);
        EXPECT_EQ(m.JudgeInterval, r.interval) << r.bpm << "/" << r.duration;
        std::vector<int32_t> got;
        for (const auto& c : m.holdCheckPointHitResults()) {
            got.push_back(c.checkPointTimeInterval - 1000);
            EXPECT_FALSE(c.hitResult);
        }
        EXPECT_EQ(got, r.offsets) << r.bpm << "/" << r.duration;
        // The count is one higher than the list because the head is a scoring unit too: seven
        // checkpoints give 8.
        EXPECT_EQ(m.CheckPointCount(), static_cast<int32_t>(r.offsets.size()) + 1);
    }
    // NaN compares false with every number, so a plain range test on the tempo could let it
    // through; it has to end at the default interval.
    EXPECT_EQ(HoldBeatmapCellModel::JudgeIntervalFor(std::numeric_limits<float>::quiet_NaN()), 156);
}

// Start plus duration exceeds the int32 range here, and 1 ms steps would ask for about two billion
// checkpoints. The list is cut at the cap, and sums that pass 2147483647 stay there rather than
// wrapping to a negative time. The start leaves 647 ms of room, so the last checkpoint already
// sits on the ceiling.
TEST(HoldBeatmapCellModel, HugeHoldsAreCappedAndTimesSaturate) {
    BeatmapActionModel a = Hold(2147483000, 0, 2147483647);
    a.bpm = 1e9f;
    HoldBeatmapCellModel m(a, std::nullopt);
    EXPECT_EQ(m.NeedJudgeCount, BeatmapLimits::kMaxCheckPointsPerHold);
    EXPECT_EQ(m.holdCheckPointHitResults().back().checkPointTimeInterval, 2147483647);
    EXPECT_EQ(m.RecycleTime(), 2147483647);
    const BeatmapActionModel late = Tap(2147483647, 0);
    HitBeatmapCellModel tap(late, std::nullopt);
    EXPECT_EQ(tap.RecycleTime(), 2147483647);
}

TEST(HitBeatmapCellModel, StateChangesSetHeadThenFinalAndPostTheEffectFirst) {
    const BeatmapActionModel action = Tap(1000, 1);
    // The second field marks dual pressure and decides which of the two effects is posted.
    HitBeatmapCellModel single(action, InitUserInfo{false, false, std::nullopt});
    HitBeatmapCellModel dual(action, InitUserInfo{false, true, std::nullopt});
    // One recorder serves both models, so its size keeps growing: the single tap's result sees 1
    // post and the dual one's sees 2.
    EffectRecorder effects;
    std::vector<std::string> calls;
    for (HitBeatmapCellModel* m : {&single, &dual}) {
        // The digit is the grade's enum value, 4 for Great and 3 for Good.
        m->SetHeadHitResultChangedHandler([&](const HitResult& r) { calls.push_back("head" + std::to_string(int(r.innerHitResult))); });
        m->SetHitResultChangedHandler([&, m](const HitResult& r) {
            // The effect is already out when the result lands.
            calls.push_back("hit" + std::to_string(int(r.innerHitResult)) + "/" + std::to_string(effects.posts.size()));
            EXPECT_EQ(m->HitResult(), r);
        });
    }
    single.InnerInvokeRefresh(Effected(InnerHitResult::Great, 1050));
    dual.InnerInvokeRefresh(Effected(InnerHitResult::Good, 1200));
    EXPECT_EQ(effects.posts, (std::vector<std::string>{"PlayRoomHitNeedEffect:1", "PlayRoomDualPressureNeedEffect:1"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"head4", "hit4/1", "head3", "hit3/2"}));
    EXPECT_EQ(single.HeadHitResult(), (HitResult{InnerHitResult::Great, 1050}));

    // Effected without a result, and Visible, change nothing; Invisible after a result neither.
    HitBeatmapCellModel quiet(action, std::nullopt);
    quiet.InnerInvokeRefresh(Only(CellModelStateInnerState::Effected));
    quiet.InnerInvokeRefresh(Only(CellModelStateInnerState::Visible));
    EXPECT_TRUE(quiet.HitResult().IsNone());
    EXPECT_EQ(quiet.state().State, CellModelStateInnerState::Visible);
    // Going invisible after a hit keeps the grade and posts no further effect, so the count stays
    // at 2.
    single.InnerInvokeRefresh(Only(CellModelStateInnerState::Invisible));
    EXPECT_EQ(single.HitResult().innerHitResult, InnerHitResult::Great);
    EXPECT_EQ(effects.posts.size(), 2u);
}

TEST(HitBeatmapCellModel, InvisibleWithoutResultIsAMissHeadFirst) {
    const BeatmapActionModel action = Tap(1000, 0);
    HitBeatmapCellModel m(action, std::nullopt);
    std::vector<std::string> calls;
    m.SetHeadHitResultChangedHandler([&](const HitResult&) { calls.push_back("head"); });
    m.SetHitResultChangedHandler([&](const HitResult&) { calls.push_back("hit"); });
    // Both results are filled in from a state that carries none, and the head's handler runs
    // before the final one.
    m.InnerInvokeRefresh(Only(CellModelStateInnerState::Invisible));
    EXPECT_EQ(calls, (std::vector<std::string>{"head", "hit"}));
    // A filled-in miss has time 0, not the tap's own 1000.
    EXPECT_EQ(m.HitResult(), (HitResult{InnerHitResult::Miss, 0}));
    EXPECT_EQ(m.HeadHitResult(), (HitResult{InnerHitResult::Miss, 0}));
    // Resign drops both handlers, so the Miss that follows leaves the two recorded calls as they
    // are.
    m.Resign();
    m.InnerInvokeRefresh(Only(CellModelStateInnerState::Miss)); // no handler left: nothing to call
    EXPECT_EQ(calls.size(), 2u);
}

TEST(CellModels, ScoringUnitCounts) {
    const BeatmapActionModel tapAction = Tap(0, 0);
    HitBeatmapCellModel tap(tapAction, std::nullopt);
    EXPECT_EQ(tap.ResultCount(), 0);
    tap.InnerInvokeRefresh(Effected(InnerHitResult::Great, 10));
    EXPECT_EQ(tap.ResultCount(), 1);
    EXPECT_EQ(tap.ValidScoreResultTotalCount(), 1);
    EXPECT_EQ(tap.ValidScoreResultCount(InnerHitResult::Great), 1);
    EXPECT_EQ(tap.ValidScoreResultCount(InnerHitResult::Perfect), 0);
    EXPECT_EQ(tap.RecycleTime(), 620);
    EXPECT_EQ(tap.DepartureKeyType(), GameDetailKeyType::First);

    BeatmapActionModel a = Hold(1000, 3, 900);
    a.bpm = 120.0f;
    HoldBeatmapCellModel hold(a, std::nullopt);
    EXPECT_EQ(hold.RecycleTime(), 1000 + 900 + 604);
    EXPECT_TRUE(hold.IsValid(a));
    EXPECT_FALSE(tap.IsValid(a));
    hold.InnerInvokeRefresh({CellModelStateInnerState::Effecting,
                             EffectingInfo{EffectingInfoState::Head, HitResult{InnerHitResult::Perfect, 1000}, std::nullopt}, std::nullopt});
    // Struck out of order: the list stays sorted and the struck one replaces the empty one.
    for (int32_t at : {1375, 1125}) {
        hold.InnerInvokeRefresh({CellModelStateInnerState::Effecting,
                                 EffectingInfo{EffectingInfoState::HoldIntermediate, std::nullopt,
                                               CheckPointHitResult{at, HitResult{InnerHitResult::Perfect, double(at)}}},
                                 std::nullopt});
    }
    const auto& cps = hold.holdCheckPointHitResults();
    // Still seven: a struck checkpoint takes the place of the empty one with the same time. 1125
    // is the first and 1375 the third, which leaves a gap at index 1.
    ASSERT_EQ(cps.size(), 7u);
    EXPECT_TRUE(std::is_sorted(cps.begin(), cps.end(), [](auto& x, auto& y) { return x.checkPointTimeInterval < y.checkPointTimeInterval; }));
    EXPECT_TRUE(cps[0].hitResult && cps[2].hitResult);
    EXPECT_FALSE(cps[1].hitResult);
    EXPECT_FALSE(hold.AllCheckPointHasHitResult());
    // One head plus two struck checkpoints; the five left empty are not counted yet, not even as
    // misses.
    EXPECT_EQ(hold.ResultCount(), 3);
    EXPECT_EQ(hold.ValidScoreResultTotalCount(), 3);
    EXPECT_EQ(hold.ValidScoreResultCount(InnerHitResult::Perfect), 3);
    EXPECT_EQ(hold.ValidScoreResultCount(InnerHitResult::Great), 0);
    EXPECT_EQ(hold.ValidScoreResultCount(InnerHitResult::Miss), 0);
    hold.InnerInvokeRefresh(Only(CellModelStateInnerState::Miss));
    // Missing the hold adds a single miss for the whole cell, not one for each empty checkpoint.
    EXPECT_EQ(hold.ValidScoreResultCount(InnerHitResult::Miss), 1);
    EXPECT_EQ(hold.HeadHitResult().innerHitResult, InnerHitResult::Perfect); // a struck head stays
}

TEST(HoldBeatmapCellModel, FinishPostsFadeLightingOnlyWhenTheLastCheckPointWasStruck) {
    // At 120 bpm the interval is 125 ms, so this 100 ms hold has a single checkpoint, at 84, which
    // is also its last.
    BeatmapActionModel a = Hold(0, 2, 100);
    a.bpm = 120.0f;
    EffectRecorder effects;
    HoldBeatmapCellModel plain(a, std::nullopt);
    // A Perfect finish alone posts nothing, because the last checkpoint was not struck.
    plain.InnerInvokeRefresh(Effected(InnerHitResult::Perfect, 50));
    EXPECT_TRUE(effects.posts.empty());
    HoldBeatmapCellModel struck(a, std::nullopt);
    struck.InnerInvokeRefresh({CellModelStateInnerState::Effecting,
                               EffectingInfo{EffectingInfoState::HoldIntermediate, std::nullopt,
                                             CheckPointHitResult{84, HitResult{InnerHitResult::Perfect, 84}}},
                               std::nullopt});
    struck.InnerInvokeRefresh(Effected(InnerHitResult::Perfect, 90));
    EXPECT_EQ(effects.posts, (std::vector<std::string>{"PlayRoomFadeLighting:2"}));
    EXPECT_EQ(struck.HitResult().innerHitResult, InnerHitResult::Perfect);

    // Invisible only ever fills a missing head.
    HoldBeatmapCellModel untouched(a, std::nullopt);
    untouched.InnerInvokeRefresh(Only(CellModelStateInnerState::Invisible));
    EXPECT_EQ(untouched.HitResult().innerHitResult, InnerHitResult::Miss);
    EXPECT_EQ(untouched.HeadHitResult().innerHitResult, InnerHitResult::Miss);
}

TEST(BaseBeatmapCell, BindingMarksTheModelShownDropsOldHandlersAndMakesItVisible) {
    const BeatmapModel beatmap = MakeBeatmap({Tap(100, 0), Hold(100, 1, 500)});
    Stage stage(beatmap);
    int calls = 0;
    // Set before the view is bound, so it stands for a handler left by an earlier view; Refresh
    // must drop it or the Miss below would raise the count.
    stage.Model(0).SetHitResultChangedHandler([&](const HitResult&) { ++calls; });
    stage.views[0]->Refresh(&stage.Model(0));
    EXPECT_TRUE(stage.Model(0).isInited);
    EXPECT_EQ(stage.Model(0).state().State, CellModelStateInnerState::Visible);
    stage.Model(0).InnerInvokeRefresh(Only(CellModelStateInnerState::Miss));
    EXPECT_EQ(calls, 0); // the handler of a former view is gone
    EXPECT_FALSE(stage.views[0]->IsEqualTo(*stage.views[1]));
    EXPECT_TRUE(stage.views[0]->IsEqualTo(*stage.views[0]));
    EXPECT_EQ(stage.views[1]->CellType(), CellType::SingleHold);
    EXPECT_EQ(stage.views[1]->RecycleTime(), 100 + 500 + 604);
    EXPECT_TRUE(BaseBeatmapCellModel::IsEqual(stage.Model(0), stage.Model(0)));
    EXPECT_FALSE(BaseBeatmapCellModel::IsEqual(stage.Model(0), stage.Model(1))); // same time, other lane
}
