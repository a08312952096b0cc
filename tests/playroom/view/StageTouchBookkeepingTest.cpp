/*
 * Checks how lane reports become touch records, drum glow and runs of the judge loop, and then
 * follows one finger all the way to a struck tap. Report passes lane phases to the bookkeeping,
 * which updates its records and its map of highlighted lanes and calls JudgeLoop through a hook.
 * The base fixture writes down the map on each run, while the derived one feeds it to the key
 * state machines. Reports are ignored when not playing or at time 0, so SetUp starts at 500.
 */
#include "playroom/view/lanes/StageTouchBookkeeping.h"

#include <vector>

#include "platform/core/Log.h"
#include "playroom/rules/PlayRoomContext.h"
#include "playroom/view/lanes/PlayRoomLeanTouches.h"
#include "tests/playroom/rules/RulesTestSupport.h"
#include "tests/playroom/view/LaneTestSupport.h"

namespace Korvo::Game::Testing {
namespace {

using Quorlin::Platform::LogCapture;

// The controller's bookkeeping over the lane layout. Each run of the judge loop is recorded as
// the active lanes and their phases at that moment ("1u" = second lane, released).
class StageTouchBookkeepingTest : public LaneNodesTest {
protected:
    StageTouchBookkeepingTest() : beatmap(MakeBeatmap({Tap(1000, 1)})), stage(beatmap), scope(&context) {}
    void SetUp() override {
        LaneNodesTest::SetUp();
        context.playingTime = 500;
        // The hooks read the fixture when they are called, so a test can flip playing later, and
        // the virtual JudgeLoop reaches the derived fixture's version.
        book = std::make_unique<StageTouchBookkeeping>(
            bg, StageTouchBookkeeping::Hooks{[this] { return playing; }, [this] { JudgeLoop(); }});
        book->CreateTouchInfos();
    }
    virtual void JudgeLoop() {
        std::string s;
        for (const auto& [lane, info] : book->HighlightKeyInfosMap())
            s += std::to_string(ToInt(lane)) + (info->phase == TouchingPhase::Touching ? "d" : "u");
        // A run with no active lane is stored as an empty string, so it still counts as a run.
        loops.push_back(s);
    }
    void Report(std::vector<TouchInfo> infos) { book->ReceivedTouchesStatusChangedHandler(infos); }
    static TouchInfo Lane(int lane, TouchingPhase phase) {
        // The report carries no touch of its own; the touch objects belong to the bookkeeping's
        // records.
        return TouchInfo{static_cast<GameDetailKeyType>(lane), phase, nullptr};
    }

    // The order of these members matters: stage is built from beatmap and scope takes the address
    // of context, so each follows what it uses. Destruction runs the other way, so scope ends
    // while context still exists.
    BeatmapModel beatmap;
    Stage stage;
    FixedPlayRoomContext context;
    ScopedPlayRoomContext scope;
    bool playing = true;
    std::unique_ptr<StageTouchBookkeeping> book;
    std::vector<std::string> loops;
};

TEST_F(StageTouchBookkeepingTest, RecordsAreFreshPerLaneAndOwnedHere) {
    ASSERT_EQ(book->TouchInfos().size(), 4u);
    for (int i = 0; i < 4; ++i) {
        const TouchInfo* info = book->TouchInfos()[i];
        EXPECT_EQ(info->key, static_cast<GameDetailKeyType>(i));
        EXPECT_EQ(info->phase, TouchingPhase::Ended);
        ASSERT_NE(info->touch, nullptr);
        EXPECT_EQ(info->touch, book->GetCurrentTouchInfoFor(static_cast<GameDetailKeyType>(i)).touch);
    }
    book->CreateTouchInfos();
    EXPECT_EQ(book->TouchInfos().size(), 4u) << "a second start does not pile up records";
}

TEST_F(StageTouchBookkeepingTest, PressStartsAFreshTouchAndShowsTheGlow) {
    // Held by reference across the report, so the checks below need the press to reset this very
    // object rather than put a new one in its place.
    StageTouch& touch = *book->SecondButtonTouchingStatus().touch;
    touch.TouchingCellModel = &stage.Model(0); // struck by the previous press
    touch.RefreshTouchState(TouchState::EndEffected, GameDetailKeyType::Second);

    // The first lane was not down, so its Ended entry must neither show up in the map nor cause
    // another judge run.
    Report({Lane(0, TouchingPhase::Ended), Lane(1, TouchingPhase::Touching)});
    EXPECT_EQ(book->SecondButtonTouchingStatus().phase, TouchingPhase::Touching);
    EXPECT_EQ(touch.TouchState, TouchState::Virgin);
    EXPECT_EQ(touch.LatelyKey, std::nullopt);
    EXPECT_EQ(touch.TouchBeganTs, 500.0);
    EXPECT_EQ(touch.TouchingCellModel, nullptr);
    EXPECT_TRUE(Shown("Drum", 1));
    EXPECT_FALSE(Shown("Drum", 0));
    EXPECT_EQ(loops, std::vector<std::string>{"1d"}) << "one judge loop after the report";
}

TEST_F(StageTouchBookkeepingTest, ReleaseIsJudgedWhileStillListedThenCleared) {
    Report({Lane(1, TouchingPhase::Touching), Lane(2, TouchingPhase::Touching)});
    loops.clear();
    Report({Lane(1, TouchingPhase::Ended), Lane(2, TouchingPhase::Touching)});
    // The released lane is judged once as "1u" and only then taken off the map, followed by a
    // second run. Removing it first would hide the release from the judge.
    EXPECT_EQ(loops, (std::vector<std::string>{"1u2d", "2d"}));
    EXPECT_FALSE(Shown("Drum", 1));
    EXPECT_TRUE(Shown("Drum", 2));
    EXPECT_EQ(book->SecondButtonTouchingStatus().phase, TouchingPhase::Ended);
}

TEST_F(StageTouchBookkeepingTest, ReportsOutsidePlayOrAtTimeZeroAreIgnored) {
    struct Case {
        const char* why;
        bool playing;
        float time;
    };
    // Each row breaks just one of the two conditions, so neither can stand in for the other.
    const Case cases[] = {{"paused", false, 500}, {"music not started", true, 0}};
    for (const Case& c : cases) {
        playing = c.playing;
        context.playingTime = c.time;
        loops.clear();
        Report({Lane(3, TouchingPhase::Touching)});
        EXPECT_EQ(book->ForthButtonTouchingStatus().phase, TouchingPhase::Ended) << c.why;
        EXPECT_TRUE(book->HighlightKeyInfosMap().empty()) << c.why;
        EXPECT_FALSE(Shown("Drum", 3)) << c.why;
        EXPECT_TRUE(loops.empty()) << c.why;
    }
}

TEST_F(StageTouchBookkeepingTest, BackgroundClearsEveryLaneAndStopsTheEffects) {
    Report({Lane(0, TouchingPhase::Touching), Lane(3, TouchingPhase::Touching)});
    // Effects are started on all four lanes though only two are touched, because clearing must
    // also stop those on lanes without a finger.
    for (int lane = 0; lane < 4; ++lane) {
        AnimatorOf("HitEffect", lane)->SetTrigger("Play");
        AnimatorOf("SpreadEffect", lane)->SetTrigger("PlayExplosion");
    }
    loops.clear();
    book->ClearKeyHighlightInfos();
    EXPECT_EQ(loops, std::vector<std::string>{""}) << "judge loop runs with no active lane";
    for (int lane = 0; lane < 4; ++lane) {
        EXPECT_FALSE(Shown("Drum", lane)) << lane;
        EXPECT_EQ(AnimatorOf("HitEffect", lane)->CurrentState(), "Idle") << lane;
        EXPECT_EQ(AnimatorOf("SpreadEffect", lane)->CurrentState(), "Idle") << lane;
    }
}

TEST_F(StageTouchBookkeepingTest, LaneValuesOutsideTheFourFallBackToTheFirst) {
    LogCapture log;
    const auto bad = static_cast<GameDetailKeyType>(7);
    EXPECT_EQ(&book->GetCurrentTouchInfoFor(bad), &book->FirstButtonTouchingStatus());
    EXPECT_TRUE(log.Contains("Warning, current hasMore gameDetailKeyType"));
    // The record look-up returns a reference and needs some lane to fall back to, whereas this one
    // returns a pointer and can answer null.
    EXPECT_EQ(book->DrumObj(bad), nullptr);
    // Drum nodes count from 1 and lane values from 0, so the third lane, value 2, is "Drum3".
    EXPECT_EQ(book->DrumObj(GameDetailKeyType::Third), bg->Find("Drum3"));
    book->RefreshFingerEffectNodePosition(bad, TouchingPhase::Touching); // no node, no crash
}

// The whole road of one tap: finger tracker → bookkeeping → judge loop → lane key looks.
class TouchToKeyLookTest : public StageTouchBookkeepingTest {
protected:
    void SetUp() override {
        StageTouchBookkeepingTest::SetUp();
        // The tracker works in screen pixels; at this size the press at (400, 400) further down
        // belongs to the second lane.
        Quorlin::Platform::TouchInput::Instance().SetScreenSize({1080, 1920});
        machines = std::make_unique<LaneKeyStateMachines>(bg);
        tracker = Node::Create("Touches")->AddComponent<PlayRoomLeanTouches>();
        tracker->TouchStatusChangedHandler.AddListener(
            [this](std::span<const TouchInfo> infos) { book->ReceivedTouchesStatusChangedHandler(infos); });
    }
    void JudgeLoop() override {
        // The machines are created only after the base SetUp, so a judge run before that point has
        // nothing to drive.
        if (machines) machines->RefreshKeyStatusMachines(&book->HighlightKeyInfosMap(), stage.cells, viewModel);
    }
    // One frame at playing time t: input first, then the controller's per-frame judge loop.
    void FrameAt(float t) {
        // The time is set first because a press handled in Frame() stamps its touch with it. When
        // a report arrives, the judge loop runs in Frame() through the hook and then once more
        // here.
        context.playingTime = t;
        Frame();
        JudgeLoop();
    }
    StateMachines::KeyStateMachine& M(int lane) {
        return *machines->GetCurrentStateMachineFor(static_cast<GameDetailKeyType>(lane));
    }

    GameStageViewModel viewModel;
    std::unique_ptr<LaneKeyStateMachines> machines;
    PlayRoomLeanTouches* tracker = nullptr;
};

TEST_F(TouchToKeyLookTest, TapStruckOnItsLaneThenReleased) {
    auto& in = Quorlin::Platform::TouchInput::Instance();
    const int f = in.PressFinger({400, 400});
    FrameAt(700); // before the tap's window opens at 770
    EXPECT_TRUE(M(1).IsIn<StateMachines::TouchingValidKeyState>());
    EXPECT_TRUE(Shown("Drum", 1));
    // The finger has simply stayed down since 700: the tap is struck when its time comes, without
    // a new press.
    FrameAt(1000);
    EXPECT_TRUE(M(1).IsIn<StateMachines::TouchingSingleHitKeyState>());
    EXPECT_EQ(viewModel.Score, 3);
    // The finger is still down, but its touch was used up by the hit, so the lane goes on to the
    // invalid look instead of staying in the hit state.
    FrameAt(1008);
    EXPECT_TRUE(M(1).IsIn<StateMachines::TouchingInvalidKeyState>());
    EXPECT_TRUE(Shown("Track", 1));
    // The lift is only noticed in the next frame, which returns the lane to idle and hides both
    // its drum and its track.
    in.ReleaseFinger(f);
    FrameAt(1016);
    EXPECT_TRUE(M(1).IsIn<StateMachines::IdleKeyState>());
    EXPECT_FALSE(Shown("Drum", 1));
    EXPECT_FALSE(Shown("Track", 1));
}

} // namespace
} // namespace Korvo::Game::Testing
