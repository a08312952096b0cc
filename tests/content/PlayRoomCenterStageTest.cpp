/*
 * Tests how the play room hub prepares a stage, what it remembers about it and what it forgets
 * when the room is destroyed. PrepareLoading() reads "extra_blood" from the shared AB table, adds
 * it to the stage's hp and starts a round with a new id; the accessors then answer from that
 * stage. TryDestroyRoom() returns them to their empty values. Further tests check the AB table's
 * defaults and that result summaries pass through the hub by value.
 */
#include <gtest/gtest.h>

#include "content/hub/PlayRoomCenter.h"
#include "platform/core/Log.h"
#include "services/ABManager.h"

namespace Korvo::Game {
namespace {

using Quorlin::Platform::LogCapture;

// Every call returns a new object with the same ids, which lets tests tell the identity of the
// object from that of the stage.
std::shared_ptr<StageModel> Stage(int hp) {
    auto s = std::make_shared<StageModel>();
    s->stage = StageMetaModel{};
    s->stage->sid = "s1";
    s->stage->aid = "a1";
    s->stage->hp = hp;
    return s;
}

class PlayRoomCenterStage : public ::testing::Test {
protected:
    // The AB table is shared by the whole process, so a changed "extra_blood" would otherwise
    // alter the hp in later tests.
    void TearDown() override { ABManager::ResetToDefaults(); }
    PlayRoomCenter _center;
};

TEST_F(PlayRoomCenterStage, ExtraBloodIsAddedOnlyWhenItParsesAsAnInteger) {
    struct Row {
        const char* remote;
        int expectedHp;
        bool logs;
    };
    // Surrounding spaces and a sign are accepted. "0" parses, so it is logged although hp stays
    // the same, while 99999999999 does not fit a 32-bit integer and is dropped, not cut down to
    // fit.
    const Row rows[] = {
        {"0", 100, true}, {"5", 105, true}, {" -3 ", 97, true}, {"+2", 102, true},
        {"2.5", 100, false}, {"", 100, false}, {"abc", 100, false}, {"99999999999", 100, false},
    };
    for (const auto& r : rows) {
        ABManager::abDict().Set("extra_blood", std::string(r.remote));
        // A new stage per row is needed, because the same object would not get the extra blood a
        // second time.
        auto stage = Stage(100);
        LogCapture log;
        _center.PrepareLoading(stage);
        EXPECT_EQ(stage->stage->hp, r.expectedHp) << r.remote;
        EXPECT_EQ(log.Contains("AB extraBloodNum:"), r.logs) << r.remote;
        EXPECT_EQ(_center.StageHP(), r.expectedHp);
    }
}

TEST_F(PlayRoomCenterStage, TheSameStageObjectGetsTheExtraBloodOnce) {
    // The scene flow and the loader both prepare the stage they hand on; a song replayed from the
    // catalogue is the same object again. Blood must not grow with every request.
    ABManager::abDict().Set("extra_blood", std::string("10"));
    auto stage = Stage(50);
    _center.PrepareLoading(stage);
    _center.PrepareLoading(stage);
    // Destroying the room must not clear the memory that this object already has its extra: three
    // prepares give 50 + 10 = 60, not 70 or 80.
    _center.TryDestroyRoom();
    _center.PrepareLoading(stage);
    EXPECT_EQ(stage->stage->hp, 60);
    // It has the same sid as the first stage, so remembering by sid would wrongly leave it at 50.
    auto refreshed = Stage(50);  // a fresh object from the server's stage refresh
    _center.PrepareLoading(refreshed);
    EXPECT_EQ(refreshed->stage->hp, 60);
}

TEST_F(PlayRoomCenterStage, EveryPrepareGivesANewRoundIdAndDestroyForgetsTheStage) {
    auto stage = Stage(10);
    _center.PrepareLoading(stage);
    // Kept as a copy, so the next prepare cannot change the id it is compared with.
    const std::string first = _center.RoundID();
    _center.PrepareLoading(stage);
    // 36 characters is the length of a UUID written as text: 32 hex digits and four hyphens.
    EXPECT_EQ(first.size(), 36u);
    EXPECT_NE(_center.RoundID(), first);
    EXPECT_EQ(_center.StageSid(), "s1");
    EXPECT_EQ(_center.StageAid(), "a1");
    _center.TryDestroyRoom();
    EXPECT_EQ(_center.StageModel(), nullptr);
    EXPECT_EQ(_center.StageSid(), "");
    EXPECT_EQ(_center.StageHP(), 0);
}

TEST(ABManagerDefaults, TableOrderAndTexts) {
    ABManager::ResetToDefaults();
    const auto& e = ABManager::GetABDict().Entries();
    // The entries are checked by position as well as by name, so adding or moving a default
    // changes this test. The values are text, even for the flag and the number.
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].first, "ab_flag");
    EXPECT_EQ(e[5].first, "configuration_minimum_fetch_interval");
    EXPECT_EQ(ABManager::GetABDict().GetString("fast_ad_disable"), "False");
    EXPECT_EQ(ABManager::GetABDict().GetString("waterfall_ad_delay"), "2000");
    EXPECT_EQ(ABManager::GetABDict().GetString("extra_blood"), "0");
    // A missing key gives no value, which differs from a key with an empty text.
    EXPECT_FALSE(ABManager::GetABDict().GetString("missing").has_value());
    EXPECT_FALSE(ABManager::IsFetched());
}

} // namespace
} // namespace Korvo::Game

namespace Korvo::Game {
namespace {

TEST(PlayRoomCenterResult, SummaryIsCopiedInAndOutAndTheRulesSeeTheBeatmap) {
    PlayRoomCenter center;
    ResultSummary s;
    s.sid = "x";
    s.perfect = 3;
    center.SetResultSummary(s);
    // Changes the caller's copy after handing it over; the hub must still answer 3. The change to
    // `out` below checks the same in the other direction.
    s.perfect = 9;
    ResultSummary out = center.GetResultSummary();
    EXPECT_EQ(out.perfect, 3);
    out.perfect = 7;
    EXPECT_EQ(center.GetResultSummary().perfect, 3);

    EXPECT_EQ(center.Beatmap(), nullptr);
    BeatmapModel beatmap;
    beatmap.bpm = 120;
    // A resource may carry a beatmap without an audio clip, which is enough for the rules to read
    // the bpm.
    center.Prepare(std::make_shared<const ResourceWrapper>(beatmap, nullptr));
    ASSERT_NE(center.Beatmap(), nullptr);
    EXPECT_EQ(center.Beatmap()->bpm, 120);
    center.TryDestroyRoom();
    EXPECT_EQ(center.Beatmap(), nullptr);
}

} // namespace
} // namespace Korvo::Game
