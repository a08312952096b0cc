/*
 * Runs touches, judging and lane looks together on a small beatmap. Press puts a lane's touch into
 * the active map, and Judge sets the playing time and lets the machines refresh. One refresh sets
 * looks from the touch states, judges the cells, then sets looks again from the outcome. The
 * touches keep their state from one Judge to the next, so the times in a test have to move forward
 * in order.
 */
#include "playroom/view/lanes/LaneKeyStateMachines.h"

#include "playroom/rules/PlayRoomContext.h"
#include "tests/playroom/rules/RulesTestSupport.h"
#include "tests/playroom/view/LaneTestSupport.h"

namespace Korvo::Game::Testing {
namespace {

using namespace StateMachines;

// A tap on the second lane at 1000 ms and a hold on the third at 2000 ms for 1000 ms (120 bpm:
// checkpoints every 125 ms), judged through the four machines of the lane layout.
class LaneKeyStateMachinesTest : public LaneNodesTest {
protected:
    // Members are initialised in declaration order, so beatmap exists before stage is built from
    // it, and context before scope takes its address.
    LaneKeyStateMachinesTest()
        : beatmap(MakeBeatmap({Tap(1000, 1), Hold(2000, 2, 1000)})), stage(beatmap), scope(&context) {}
    void SetUp() override {
        LaneNodesTest::SetUp();
        machines = std::make_unique<LaneKeyStateMachines>(bg);
        for (int i = 0; i < 4; ++i)
            infos[i] = TouchInfo{static_cast<GameDetailKeyType>(i), TouchingPhase::Ended, &touches[i]};
    }
    // Starts a new touch: the old status is cleared before the start time is set, and the lane
    // then stays in the map until a test erases it.
    void Press(int lane, float t) {
        touches[lane].ResetDetailStatus();
        touches[lane].TouchBeganTs = t;
        infos[lane].phase = TouchingPhase::Touching;
        active[static_cast<GameDetailKeyType>(lane)] = &infos[lane];
    }
    // The time is set first because judging reads it from the context.
    void Judge(float t) {
        context.playingTime = t;
        machines->RefreshKeyStatusMachines(&active, stage.cells, viewModel);
    }
    // The pointer is dereferenced unchecked, so lane must be 0 to 3.
    KeyStateMachine& M(int lane) { return *machines->GetCurrentStateMachineFor(static_cast<GameDetailKeyType>(lane)); }
    std::string Look(int lane) const {
        return std::string(Shown("Track", lane) ? "T" : "-") + (Shown("Drum", lane) ? "G" : "-") +
               (Shown("FlashRotationEffect", lane) ? "F" : "-");
    }

    BeatmapModel beatmap;
    Stage stage;
    FixedPlayRoomContext context;
    ScopedPlayRoomContext scope;
    GameStageViewModel viewModel;
    StageTouch touches[4];
    TouchInfo infos[4];
    // Holds only the pressed lanes; a lane missing from it is sent to idle by the refresh.
    HighlightKeyInfos active;
    std::unique_ptr<LaneKeyStateMachines> machines;
};

TEST_F(LaneKeyStateMachinesTest, RefreshTablesMapTouchStatesToLooks) {
    using L = LaneKeyStateMachines;
    struct Row {
        std::optional<TouchState> state;
        std::optional<std::type_index> first, second;
    };
    // An empty result means the table asks for no change, so the lane keeps the state it has.
    const std::optional<std::type_index> none;
    const std::type_index idle = typeid(IdleKeyState), invalid = typeid(TouchingInvalidKeyState);
    const Row rows[] = {
        {TouchState::BeganInvalid, idle, idle},
        {TouchState::Virgin, none, typeid(TouchingValidKeyState)},
        {TouchState::Effecting, none, typeid(TouchingLineHitKeyState)},
        {TouchState::Effected, none, typeid(TouchingSingleHitKeyState)},
        {TouchState::EndExpired, invalid, invalid},
        {TouchState::EndEffected, invalid, invalid},
        {TouchState::None, none, none},
        {std::nullopt, none, none},
    };
    for (const Row& r : rows) {
        // Only labels a failure; -1 marks the row without a touch state.
        const int s = r.state ? static_cast<int>(*r.state) : -1;
        EXPECT_EQ(L::FirstRefreshStateFor(r.state), r.first) << s;
        EXPECT_EQ(L::SecondRefreshStateFor(r.state), r.second) << s;
    }
}

TEST_F(LaneKeyStateMachinesTest, StruckTapShowsForOneFrameThenTheTouchIsInvalid) {
    // 500 ms ahead of the tap, so the first Judge finds nothing to strike and the lane just shows
    // a valid touch.
    Press(1, 500);
    Judge(500);
    EXPECT_TRUE(M(1).IsIn<TouchingValidKeyState>());
    EXPECT_EQ(Look(1), "TG-");
    for (int lane : {0, 2, 3})
        EXPECT_TRUE(M(lane).IsIn<IdleKeyState>()) << lane;

    // Both happen within this one refresh: the lane takes the struck look, and the touch then
    // moves on to EndEffected.
    Judge(1000);
    EXPECT_TRUE(M(1).IsIn<TouchingSingleHitKeyState>());
    EXPECT_EQ(Look(1), "T--");
    EXPECT_EQ(touches[1].TouchState, TouchState::EndEffected);
    EXPECT_EQ(viewModel.CurrentCombo, 1);

    // The first refresh now maps EndEffected to the invalid look, and the ended touch adds nothing
    // to the combo.
    Judge(1016);
    EXPECT_TRUE(M(1).IsIn<TouchingInvalidKeyState>());
    EXPECT_EQ(viewModel.CurrentCombo, 1) << "a touch strikes one tap";

    // Lifting the finger is modelled by removing the lane from the map.
    active.erase(GameDetailKeyType::Second);
    Judge(1033);
    EXPECT_EQ(Look(1), "---");
}

TEST_F(LaneKeyStateMachinesTest, HeldHoldPlaysTheFlashUntilItFinishes) {
    Press(2, 1990);
    Judge(2000);
    EXPECT_TRUE(M(2).IsIn<TouchingLineHitKeyState>());
    EXPECT_EQ(Look(2), "T-F");
    // 2125 is the first checkpoint, 2000 + 125; the other two times fall between checkpoints. The
    // flash state has to last through both kinds of frame.
    for (float t : {2050.0f, 2125.0f, 2200.0f}) {
        Judge(t);
        EXPECT_TRUE(M(2).IsIn<TouchingLineHitKeyState>()) << t;
    }
    infos[2].phase = TouchingPhase::Ended; // lifted early: the hold finishes
    Judge(2210);
    // The touch goes back to Virgin and not to an end state, so the second refresh gives the valid
    // look, and entering that puts the flash out.
    EXPECT_EQ(touches[2].TouchState, TouchState::Virgin);
    EXPECT_TRUE(M(2).IsIn<TouchingValidKeyState>());
    EXPECT_FALSE(Shown("FlashRotationEffect", 2));
}

TEST_F(LaneKeyStateMachinesTest, StruckTapLookIsRefusedWhileAHoldIsHeldAndTheTouchStillEnds) {
    // The state is set by hand and RefreshAfterJudge is called directly, which brings about a tap
    // struck during a hold without a beatmap that has both on one lane.
    M(1).Enter<TouchingLineHitKeyState>();
    touches[1].RefreshTouchState(TouchState::Effected, GameDetailKeyType::Second);
    machines->RefreshAfterJudge(GameDetailKeyType::Second, infos[1],
                                DetectionResult{InnerDetectionResultInnerState::Effected, stage.cells[0]});
    // The look is refused because a line hit is current, yet the touch must end all the same, or
    // it could strike again.
    EXPECT_TRUE(M(1).IsIn<TouchingLineHitKeyState>());
    EXPECT_EQ(touches[1].TouchState, TouchState::EndEffected);
}

TEST_F(LaneKeyStateMachinesTest, StruckCellOfAnotherLaneGivesNoTapLookButEndsTheTouch) {
    M(0).Enter<TouchingValidKeyState>();
    touches[0].RefreshTouchState(TouchState::Effected, GameDetailKeyType::First);
    // The tap of stage.cells[0] lies on the second lane.
    machines->RefreshAfterJudge(GameDetailKeyType::First, infos[0],
                                DetectionResult{InnerDetectionResultInnerState::Effected, stage.cells[0]});
    // The lane keeps its look because the struck cell belongs to a different key.
    EXPECT_TRUE(M(0).IsIn<TouchingValidKeyState>());
    EXPECT_EQ(touches[0].TouchState, TouchState::EndEffected);
    EXPECT_EQ(touches[0].LatelyKey, GameDetailKeyType::First);
}

TEST_F(LaneKeyStateMachinesTest, BeforeTheMusicStartsOnlyTheFirstRefreshRuns) {
    Press(1, 0);
    touches[1].RefreshTouchState(TouchState::BeganInvalid, std::nullopt);
    M(1).Enter<TouchingValidKeyState>();
    // The playing time is 0 here, so only the refresh from the touch state before judging takes
    // effect.
    Judge(0);
    EXPECT_TRUE(M(1).IsIn<IdleKeyState>()) << "first refresh: began invalid";
    touches[1].RefreshTouchState(TouchState::Virgin, std::nullopt);
    // The first table has no entry for Virgin, and the second would give the valid look. Staying
    // idle shows that the second was not applied.
    Judge(0);
    EXPECT_TRUE(M(1).IsIn<IdleKeyState>()) << "no second refresh at time 0";
}

TEST_F(LaneKeyStateMachinesTest, WithoutAMapEveryLaneGoesIdleAndNothingIsJudged) {
    Press(1, 990);
    M(1).Enter<TouchingValidKeyState>();
    context.playingTime = 1000;
    // The press at 990 is close to the tap at 1000, but without a map no touch reaches the
    // judging, so its state stays Virgin.
    machines->RefreshKeyStatusMachines(nullptr, stage.cells, viewModel);
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_TRUE(M(lane).IsIn<IdleKeyState>()) << lane;
    EXPECT_EQ(touches[1].TouchState, TouchState::Virgin);
    // Keys run from 0 to 3, so 4 has no machine and gives null.
    EXPECT_EQ(machines->GetCurrentStateMachineFor(static_cast<GameDetailKeyType>(4)), nullptr);
}

} // namespace
} // namespace Korvo::Game::Testing
