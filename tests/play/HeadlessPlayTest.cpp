// Whole stages played through the play room controller on virtual time.
#include <gtest/gtest.h>

#include "app/play/HeadlessPlay.h"
#include "services/AppConfigManager.h"
#include "PlayTestSupport.h"

namespace Quorlin::Play {
namespace {

using Testing::kSmallBeatmap;
using Testing::OptionsFor;

class HeadlessPlayTest : public ::testing::Test {
protected:
    PlayOutcome Play(PlayOptions o, const std::string& inputs = "") {
        std::string error;
        auto events = ParsePlayInputs(inputs, error);
        EXPECT_TRUE(events) << error;
        if (!inputs.empty()) o.input = PlayOptions::Input::File;
        return HeadlessPlay::Run(o, QUORLIN_ASSETS_DIR, *events);
    }
    Testing::TempFiles files;
    std::string beatmap = files.Write("b.json", kSmallBeatmap);
};

TEST_F(HeadlessPlayTest, AutoplayScoresEveryUnitPerfect) {
    auto o = OptionsFor(beatmap);
    o.input = PlayOptions::Input::Autoplay;
    const auto out = Play(o);
    EXPECT_EQ(out.exitStatus, 0);
    EXPECT_EQ(out.ending, "finish");
    EXPECT_EQ(out.summary.nodeCount, 13);
    EXPECT_EQ(out.summary.score, 3 * out.summary.nodeCount);
    EXPECT_EQ(out.summary.maxCombo, out.summary.nodeCount);
    EXPECT_TRUE(out.summary.allCombo);
    for (const auto& c : out.cells) EXPECT_EQ(c.result, "Perfect") << c.nodeId;
}

TEST_F(HeadlessPlayTest, AutoplayIsRepeatableAtAnotherFrameRate) {
    auto o = OptionsFor(beatmap);
    o.input = PlayOptions::Input::Autoplay;
    o.fps = 30;
    const auto a = Play(o);
    const auto b = Play(o);
    EXPECT_EQ(a.summary.score, 39);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(HeadlessPlay::ToJson(a), HeadlessPlay::ToJson(b));
}

TEST_F(HeadlessPlayTest, LateTouchBooksNothingUntilTheRecycleMiss) {
    // 400 ms after the first tap: outside every window. Nothing else is touched.
    const auto out = Play(OptionsFor(beatmap), "1400 down 0\n1450 up 0\n");
    EXPECT_EQ(out.ending, "finish");
    ASSERT_EQ(out.cells.size(), 5u);
    EXPECT_EQ(out.cells[0].result, "Miss");
    for (const auto& c : out.cells) EXPECT_EQ(c.result, "Miss") << c.nodeId;
    EXPECT_EQ(out.summary.score, 0);
    EXPECT_EQ(out.summary.blood, 100 - 5);
}

TEST_F(HeadlessPlayTest, HoldReleasedEarlyKeepsOnlyTheCheckpointsHeld) {
    // Head at 3000 struck, released at 3400: the checkpoints at 3125, 3250 and 3375 were held.
    const auto out = Play(OptionsFor(beatmap), "3000 down 2\n3400 up 2\n");
    ASSERT_EQ(out.cells.size(), 5u);
    const auto& hold = out.cells[4];
    EXPECT_EQ(hold.head, "Perfect");
    EXPECT_EQ(hold.checkpoints, 3);
    EXPECT_EQ(out.summary.score, 3 * 4); // the head and three checkpoints
    EXPECT_EQ(out.summary.maxCombo, 2);
}

TEST_F(HeadlessPlayTest, OutOfBloodWithoutAdsIsGameOver) {
    auto o = OptionsFor(beatmap);
    o.hp = 2;
    const auto out = Play(o);
    EXPECT_EQ(out.exitStatus, 0);
    EXPECT_EQ(out.ending, "game_over");
    EXPECT_EQ(out.summary.blood, 0);
    EXPECT_LT(out.summary.progress, 100);
    // The play stopped at the second miss: the later cells were never judged.
    EXPECT_EQ(out.cells[4].result, "None");
}

TEST_F(HeadlessPlayTest, AcceptedReviveRefillsBloodAndThePlayGoesOn) {
    auto o = OptionsFor(beatmap);
    o.hp = 2;
    o.ads = PlayOptions::Ads::Fill;
    o.revive = PlayOptions::Revive::Accept;
    // The first two taps are missed; everything after is struck.
    const auto out = Play(o, "2000 down 2\n2050 up 2\n2500 down 3\n2550 up 3\n3000 down 2\n4100 up 2\n");
    EXPECT_EQ(out.exitStatus, 0);
    EXPECT_EQ(out.ending, "finish");
    EXPECT_EQ(out.summary.blood, 2);
    EXPECT_EQ(out.cells[2].result, "Perfect");
    EXPECT_EQ(out.cells[4].result, "Perfect");
    EXPECT_EQ(out.summary.progress, 100);
}

TEST_F(HeadlessPlayTest, DeclinedReviveEndsThePlay) {
    auto o = OptionsFor(beatmap);
    o.hp = 2;
    o.ads = PlayOptions::Ads::Fill;
    const auto out = Play(o);
    EXPECT_EQ(out.ending, "game_over");
    EXPECT_EQ(out.cells[4].result, "None");
}

TEST_F(HeadlessPlayTest, WithoutTheAdRuleTheReviveOfferOpensThoughNoAdIsReady) {
    auto o = OptionsFor(beatmap);
    o.hp = 2;
    const auto strict = Play(o); // "shms" absent: a revive needs a ready advertisement
    auto& config = Korvo::Game::AppConfigManager::Instance().configs;
    config["shms"] = false;
    const auto offered = Play(o);
    config.erase("shms");
    EXPECT_EQ(strict.ending, "game_over");
    EXPECT_EQ(offered.ending, "game_over");
    EXPECT_EQ(offered.summary.score, strict.summary.score);
    // The offer stood for the runner's second before it pressed the panel's close control.
    EXPECT_GE(offered.virtualSeconds, strict.virtualSeconds + 1.0);
}

TEST_F(HeadlessPlayTest, TutorialStageNeverEndsByBlood) {
    auto o = OptionsFor(beatmap);
    o.hp = 1;
    o.sid = "beginner_guider";
    const auto out = Play(o);
    EXPECT_EQ(out.exitStatus, 0);
    EXPECT_EQ(out.ending, "finish"); // played to its end though every cell was missed
    EXPECT_EQ(out.summary.progress, 100);
    for (const auto& c : out.cells) EXPECT_EQ(c.result, "Miss");
}

TEST_F(HeadlessPlayTest, EmptyBeatmapEndsAfterItsSilence) {
    const auto empty = files.Write("e.json", R"({"bpm": 100, "actions": []})");
    const auto out = Play(OptionsFor(empty));
    EXPECT_EQ(out.exitStatus, 0);
    EXPECT_EQ(out.ending, "finish");
    // 3 s countdown, 1 s lead-in, 3 s of silence, then the 1.5 s margin.
    EXPECT_GT(out.virtualSeconds, 8.4);
    EXPECT_LT(out.virtualSeconds, 8.7);
}

} // namespace
} // namespace Quorlin::Play
