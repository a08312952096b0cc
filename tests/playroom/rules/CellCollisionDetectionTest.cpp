#include "playroom/rules/CellCollisionDetection.h"

#include <gtest/gtest.h>

#include "RulesTestSupport.h"
#include "playroom/rules/StageJudge.h"

using namespace Korvo::Game;
using namespace Korvo::Game::Testing;
using R = InnerDetectionResultInnerState;

namespace {

class KeyStateLog : public ILaneKeyStateRefresher {
public:
    void RefreshBeforeJudge(GameDetailKeyType, TouchInfo&) override { calls.push_back("before"); }
    void RefreshAfterJudge(GameDetailKeyType, TouchInfo&, const DetectionResult& r) override {
        calls.push_back("after" + std::to_string(int(r.State)));
    }
    std::vector<std::string> calls;
};

// One stage, one finger per lane, a clock and the bookkeeper: each Frame() is one pass of the
// judge step for one lane at one playing time.
class Play {
public:
    explicit Play(std::vector<BeatmapActionModel> actions) : stage(MakeBeatmap(std::move(actions))), scope(&context) {
        context.hp = 10;
        viewModel.Refresh(&stage.provider);
    }

    void Down(int lane, double at) {
        touches[lane].ResetDetailStatus();
        touches[lane].TouchBeganTs = at;
    }
    DetectionResult Frame(int lane, float t, TouchingPhase phase = TouchingPhase::Touching) {
        context.playingTime = t;
        TouchInfo info{static_cast<GameDetailKeyType>(lane), phase, &touches[lane]};
        return StageJudge::JudgeLaneTouch(info.key, info, t, stage.cells, viewModel, &keyStates);
    }
    const HitResult& Result(size_t i) { return stage.Model(i).HitResult(); }

    Stage stage;
    FixedPlayRoomContext context;
    ScopedPlayRoomContext scope;
    GameStageViewModel viewModel;
    StageTouch touches[4];
    KeyStateLog keyStates;
};

} // namespace

TEST(CellCollisionDetection, TapWindowsAreInclusiveAndLateTouchesAnswerMissWithoutJudging) {
    struct Row {
        float t;
        R outcome;
        InnerHitResult grade;
    };
    const Row rows[] = {
        {930, R::Effected, InnerHitResult::Perfect},  {1070, R::Effected, InnerHitResult::Perfect},
        {1070.5f, R::Effected, InnerHitResult::Great}, {900, R::Effected, InnerHitResult::Great},
        {1099, R::Effected, InnerHitResult::Great},   {1100.5f, R::Effected, InnerHitResult::Good},
        {770, R::Effected, InnerHitResult::Good},     {1230, R::Effected, InnerHitResult::Good},
        {1231, R::Miss, InnerHitResult::None},        {1300, R::Miss, InnerHitResult::None},
        {769, R::None, InnerHitResult::None},
    };
    for (const Row& r : rows) {
        Play play({Tap(1000, 1)});
        play.Down(1, r.t);
        const DetectionResult d = play.Frame(1, r.t);
        EXPECT_EQ(d.State, r.outcome) << r.t;
        EXPECT_EQ(play.Result(0).innerHitResult, r.grade) << r.t;
        if (r.outcome == R::Effected) {
            EXPECT_EQ(play.Result(0).timestamp, r.t);
            EXPECT_EQ(play.touches[1].TouchState, TouchState::Effected);
            EXPECT_EQ(play.viewModel.Score, GameDetailConstant::HitScore(r.grade));
            EXPECT_TRUE(play.stage.Model(0).PlayedAudioEffect);
        } else if (r.outcome == R::Miss) {
            // Nothing booked: the recycler books the miss later.
            EXPECT_EQ(play.touches[1].TouchState, TouchState::EndExpired);
            EXPECT_EQ(play.viewModel.Blood, 10);
            EXPECT_EQ(play.viewModel.GetResultSummary().miss, 0);
        } else {
            EXPECT_EQ(play.touches[1].TouchState, TouchState::Virgin);
        }
        EXPECT_EQ(play.keyStates.calls, (std::vector<std::string>{"before", "after" + std::to_string(int(r.outcome))}));
    }
}

TEST(CellCollisionDetection, TheInputOffsetShiftsJudgementByExactlyItsAmount) {
    struct Row {
        float offset;
        float press;
        InnerHitResult grade;
    };
    // A tap at 1000: perfect within 70 ms, great within 100 ms, good within 230 ms.
    const Row rows[] = {
        {0, 1030, InnerHitResult::Perfect},  {30, 1030, InnerHitResult::Perfect},  {0, 1100, InnerHitResult::Great},
        {30, 1100, InnerHitResult::Perfect}, {30, 1100.5f, InnerHitResult::Great}, {-30, 900, InnerHitResult::Perfect},
        {0, 900, InnerHitResult::Great},     {30, 1260, InnerHitResult::Good},     {-30, 740, InnerHitResult::Good},
        {30, 1261, InnerHitResult::None},
    };
    for (const Row& r : rows) {
        Play play({Tap(1000, 1)});
        play.context.inputOffsetMs = r.offset;
        play.Down(1, r.press);
        play.Frame(1, r.press);
        EXPECT_EQ(play.Result(0).innerHitResult, r.grade) << r.offset << " " << r.press;
        if (r.grade != InnerHitResult::None) {
            EXPECT_EQ(play.Result(0).timestamp, r.press - r.offset);
        }
    }
    // The offset never lets a press be judged before the music has started.
    Play early({Tap(10, 1)});
    early.context.inputOffsetMs = -30;
    early.Down(1, 0);
    EXPECT_EQ(early.Frame(1, 0.0f).State, R::None);
}

TEST(CellCollisionDetection, OtherLanesAndNonPositiveTimesAreNotJudged) {
    Play play({Tap(1000, 1)});
    play.Down(2, 1000);
    EXPECT_EQ(play.Frame(2, 1000).State, R::None);
    EXPECT_TRUE(play.Result(0).IsNone());
    play.Down(1, 0);
    play.keyStates.calls.clear();
    EXPECT_EQ(play.Frame(1, 0.0f).State, R::None);
    EXPECT_EQ(play.keyStates.calls, (std::vector<std::string>{"before"})); // no judging, no second refresh
    EXPECT_TRUE(CellCollisionDetection::TimestampInSection(5, 5, 5));
    EXPECT_FALSE(CellCollisionDetection::TimestampInSection(-1, -10, 10));
}

TEST(CellCollisionDetection, ALateCellShieldsTheCellsBehindItOnItsLane) {
    Play play({Tap(1000, 0), Tap(1400, 0), Tap(1300, 1)});
    play.Down(0, 1300);
    EXPECT_EQ(play.Frame(0, 1300).State, R::Miss); // 1400 is in its Good window but stays untouched
    EXPECT_TRUE(play.Result(1).IsNone());
    play.stage.Model(0).InnerInvokeRefresh({CellModelStateInnerState::Invisible, std::nullopt, std::nullopt});
    EXPECT_EQ(play.Frame(0, 1316).State, R::Effected); // once recycled, the same finger reaches it
    EXPECT_EQ(play.Result(1).innerHitResult, InnerHitResult::Great);
}

TEST(CellCollisionDetection, ARestingFingerStrikesAtTheGoodEdgeEvenAfterExpiring) {
    struct Row {
        double down;
        float firstFrame; // frames every 16 ms from here
    };
    for (const Row& r : {Row{4500, 4500}, Row{1000, 1000}}) { // the second finger expires at 4000
        Play play({Tap(5000, 3)});
        play.Down(3, r.down);
        float t = r.firstFrame;
        DetectionResult d;
        while ((d = play.Frame(3, t)).State == R::None) t += 16.0f;
        EXPECT_EQ(d.State, R::Effected);
        EXPECT_GE(t, 4770.0f);
        EXPECT_LT(t, 4786.0f);
        EXPECT_EQ(play.Result(0).innerHitResult, InnerHitResult::Good);
    }
}

TEST(CellCollisionDetection, ATouchThatStruckATapPassesOverEveryOtherCell) {
    Play play({Tap(1000, 0), Tap(1050, 0), Hold(1060, 0, 500)});
    play.Down(0, 1000);
    EXPECT_EQ(play.Frame(0, 1000).State, R::Effected);
    EXPECT_EQ(play.Frame(0, 1050).State, R::None);
    EXPECT_EQ(play.Frame(0, 1060).State, R::None);
    EXPECT_TRUE(play.Result(1).IsNone());
    play.Down(0, 1070); // lifted and put down again
    EXPECT_EQ(play.Frame(0, 1070).State, R::Effected);
    EXPECT_EQ(play.Result(1).innerHitResult, InnerHitResult::Perfect);
}

TEST(HoldDetection, ReleaseDecidesTheGradeByTheThirdCheckPointFromTheEnd) {
    // 900 ms at 120 bpm: checkpoints at +125 … +875 (indices 0..6); index 4 is third from the end.
    struct Row {
        const char* name;
        float release;
        InnerHitResult grade;
        int32_t score;   // 3 for the head and for each checkpoint booked
        int32_t perfect; // head and struck checkpoints
        int32_t miss;
    };
    const Row rows[] = {
        {"in the 5th window", 1625, InnerHitResult::Perfect, 3 * 6, 6, 0},
        // The 4th is struck in the same step that finishes the hold as a miss, so the booking
        // sees the miss and the 4th never scores, though the summary counts it.
        {"in the 4th window", 1500, InnerHitResult::Miss, 3 * 4, 5, 1},
        {"between checkpoints", 1562, InnerHitResult::Perfect, 3 * 5, 5, 0},
        {"held to the end", 1875, InnerHitResult::Perfect, 3 * 8, 8, 0},
    };
    for (const Row& r : rows) {
        Play play({Hold(1000, 2, 900)});
        play.Down(2, 1000);
        EXPECT_EQ(play.Frame(2, 1000).State, R::Effecting) << r.name;
        EXPECT_EQ(play.touches[2].TouchState, TouchState::Effecting);
        EXPECT_EQ(play.stage.Model(0).InteractTouch, &play.touches[2]);
        DetectionResult d;
        for (float cp = 1125; cp < r.release - 60.0f && cp <= 1875; cp += 125) {
            d = play.Frame(2, cp);
            if (d.State == R::Effected) break; // every checkpoint struck
            EXPECT_EQ(d.State, R::Effecting) << r.name << cp;
        }
        if (d.State != R::Effected) d = play.Frame(2, r.release, TouchingPhase::Ended);
        EXPECT_EQ(d.State, R::Effected) << r.name;
        EXPECT_EQ(play.Result(0).innerHitResult, r.grade) << r.name;
        EXPECT_EQ(play.touches[2].TouchState, TouchState::Virgin) << r.name; // still bound to the hold
        EXPECT_EQ(play.touches[2].TouchingCellModel, &play.stage.Model(0));
        EXPECT_TRUE(play.stage.HoldModel(0).IsStoppedHoldEffect);
        const ResultSummary s = play.viewModel.GetResultSummary();
        EXPECT_EQ(play.viewModel.Score, r.score) << r.name;
        EXPECT_EQ(s.miss, r.miss) << r.name;
        EXPECT_EQ(s.perfect, r.perfect) << r.name;
    }
}

TEST(HoldDetection, AShortHoldReleasedInACheckPointWindowIsPerfect) {
    for (float release : {1065.0f, 1125.0f, 1250.0f}) {
        Play play({Hold(1000, 0, 250)}); // checkpoints at 1125 and 1250
        play.Down(0, 1000);
        play.Frame(0, 1000);
        if (release >= 1250.0f) play.Frame(0, 1125);
        EXPECT_EQ(play.Frame(0, release, TouchingPhase::Ended).State, R::Effected) << release;
        EXPECT_EQ(play.Result(0).innerHitResult, InnerHitResult::Perfect) << release;
    }
}

TEST(HoldDetection, HeadMissesAndEndings) {
    {   // 231 ms late on its own lane: a miss answer, the hold stays unjudged.
        Play play({Hold(1000, 1, 500)});
        play.Down(1, 1231);
        EXPECT_EQ(play.Frame(1, 1231).State, R::Miss);
        EXPECT_TRUE(play.Result(0).IsNone());
        EXPECT_EQ(play.touches[1].TouchState, TouchState::EndExpired);
    }
    {   // Past its head window, a touch of any other lane finishes it as a miss without a head;
        // nothing is booked until the recycler gives it the head miss.
        Play play({Hold(1000, 1, 500)});
        play.Down(3, 1230);
        EXPECT_EQ(play.Frame(3, 1230).State, R::Effected);
        EXPECT_EQ(play.Result(0).innerHitResult, InnerHitResult::Miss);
        EXPECT_TRUE(play.stage.Model(0).HeadHitResult().IsNone());
        EXPECT_EQ(play.viewModel.Blood, 10);
        play.stage.Model(0).InnerInvokeRefresh({CellModelStateInnerState::Invisible, std::nullopt, std::nullopt});
        play.viewModel.Record(play.stage.Model(0));
        EXPECT_EQ(play.viewModel.Blood, 9);
        EXPECT_TRUE(play.viewModel.IsRecorded("0_1"));
    }
    {   // A held hold whose time has passed finishes Perfect on the next frame outside any window.
        Play play({Hold(1000, 1, 500)});
        play.Down(1, 990);
        play.Frame(1, 990);
        EXPECT_EQ(play.Frame(1, 1187.0f).State, R::None); // between checkpoint windows
        EXPECT_EQ(play.Frame(1, 1560.5f).State, R::Effected);
        EXPECT_EQ(play.stage.Model(0).ResultCount(), 1); // no checkpoint was struck
        EXPECT_EQ(play.Result(0).innerHitResult, InnerHitResult::Perfect);
    }
    {   // Early on its own lane: nothing yet.
        Play play({Hold(1000, 1, 500)});
        play.Down(1, 700);
        EXPECT_EQ(play.Frame(1, 769).State, R::None);
    }
}
