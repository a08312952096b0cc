/*
 * Feeds beatmap JSON to the parser and checks either the model it returns or the empty result and
 * log line of a rejection. The full parse also numbers the actions and hands them the beatmap's
 * bpm, while the plain read stops before that step. Accepted but odd beatmaps go on into the stage
 * data provider, which must still build a timeline from them.
 */
#include "playroom/rules/StageJsonParser.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Log.h"
#include "playroom/rules/GameStageDataProvider.h"

using namespace Korvo::Game;
using Quorlin::Platform::LogCapture;

TEST(StageJsonParser, ReadsTheKnownKeysDefaultsTheMissingAndNumbersTheActions) {
    const auto b = StageJsonParser::ParseFromJsonString(R"({
        "total_time": 61000, "bpm": 128.5, "speed": 3, "ambients": [{"a": [1, {"b": 2}]}],
        "actions": [
            {"ts": 1000, "node_type": 0, "action_type": 2, "transfer": 4, "key": 1, "duration": 900, "extra": {"x": []}},
            {"ts": 1500, "key": null},
            {}
        ]})");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->totalTime, 61000);
    EXPECT_FLOAT_EQ(b->bpm, 128.5f);
    ASSERT_EQ(b->actions.size(), 3u);
    const auto& h = b->actions[0];
    EXPECT_EQ(h.ts, 1000);
    EXPECT_EQ(h.at, 2);
    EXPECT_EQ(h.transfer, 4);
    EXPECT_EQ(h.keyValue, 1);
    EXPECT_EQ(h.duration, 900);
    // An explicit null reads like a missing key and leaves the default 0.
    EXPECT_EQ(b->actions[1].keyValue, 0);
    EXPECT_EQ(b->actions[2].ts, 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b->actions[i].nodeID, i);
        EXPECT_FLOAT_EQ(b->actions[i].bpm, 128.5f);
    }
}

TEST(StageJsonParser, ReadOnlyLeavesTheActionsUnnumbered) {
    // Without numbering, the second action keeps node 0 instead of 1 and its initial bpm instead
    // of the beatmap's 100.
    const auto b = StageJsonParser::Read(R"({"bpm": 100, "actions": [{"ts": 1}, {"ts": 2}]})");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->actions[1].nodeID, 0);
    EXPECT_FLOAT_EQ(b->actions[1].bpm, BeatmapActionModel::kInitialBpm);
}

TEST(StageJsonParser, RejectsWhatIsNotABeatmapAndLogsWhy) {
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // Several numbers sit just outside their type: 2147483648 is one past the int32_t maximum, and
    // 1e39 exceeds the float maximum of about 3.4e38. In the last case the nested value and its
    // object are complete, so the trailing x is what makes the text invalid.
    const std::string cases[] = {
        "",
        "not json",
        R"({"actions": [)",
        "[]",
        "42",
        R"({"bpm": NaN, "actions": []})",
        R"({"bpm": "120", "actions": []})",
        R"({"bpm": 1e39, "actions": []})",
        R"({"total_time": 1e12})",
        R"({"total_time": 2147483648})",
        R"({"total_time": true})",
        R"({"actions": {"ts": 1}})",
        R"({"actions": 5})",
        R"({"actions": [1, 2]})",
        R"({"actions": [[]]})",
        R"({"actions": [{"ts": 1.5}]})",
        R"({"actions": [{"ts": 18446744073709551615}]})",
        R"({"actions": [{"key": "2"}]})",
        R"({"actions": [{"duration": [1]}]})",
        R"({"actions": []} trailing)",
        R"({"actions": [], "ambients": )" + deep + "}x",
    };
    for (const auto& text : cases) {
        // A fresh capture for each case keeps an earlier rejection's message from satisfying this
        // one.
        LogCapture log;
        EXPECT_FALSE(StageJsonParser::ParseFromJsonString(text)) << text.substr(0, 60);
        EXPECT_TRUE(log.Contains("StageJsonParser >> cannot read beatmap")) << text.substr(0, 60);
    }
}

TEST(StageJsonParser, SkipsDeeplyNestedUnknownValuesWithoutRecursion) {
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    // Recursing once per bracket would need 200000 nested calls and could exhaust the stack. The
    // actions come after the nested value, so reading ts 7 shows that the skip ended at the right
    // bracket.
    const auto b = StageJsonParser::ParseFromJsonString(R"({"ambients": )" + deep + R"(, "actions": [{"ts": 7}]})");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->actions.at(0).ts, 7);
}

TEST(StageJsonParser, OddButWellFormedValuesStillGiveAPlayableTimeline) {
    // Negative and extreme values are kept as they are; the timeline copes with them.
    const char* cases[] = {
        R"({"bpm": 0, "actions": [{"ts": 100, "action_type": 2, "duration": 1000}]})",
        R"({"bpm": -120, "actions": [{"ts": -5000, "action_type": 2, "duration": -300}]})",
        R"({"bpm": 1e30, "actions": [{"ts": 2147483647, "action_type": 2, "duration": 50000}]})",
        R"({"bpm": 1e-30, "actions": [{"ts": -2147483648, "action_type": 2, "duration": 2147483647, "key": -2147483648}]})",
        R"({"total_time": -1, "actions": [{"ts": 1000.0, "key": 99}]})",
    };
    // A whole number written as 1000.0 is accepted for ts, whereas 1.5 is rejected in the test
    // above.
    for (const char* text : cases) {
        const auto b = StageJsonParser::ParseFromJsonString(text);
        ASSERT_TRUE(b) << text;
        GameStageDataProvider provider(*b);
        EXPECT_EQ(provider.TimelineModels.size(), b->actions.size()) << text;
        EXPECT_GT(provider.NodeCount, 0) << text;
    }
}

TEST(StageJsonParser, BoundsTheNumberOfActionsAndScoringUnits) {
    std::string many = R"({"actions": [)";
    // The inclusive bound writes one action more than the limit, with a comma before each but the
    // first.
    for (size_t i = 0; i <= BeatmapLimits::kMaxActions; ++i) many += i ? ",{}" : "{}";
    many += "]}";
    EXPECT_FALSE(StageJsonParser::ParseFromJsonString(many));

    // Two hundred holds of the longest length at the shortest interval: far past the unit budget.
    std::string longHolds = R"({"bpm": 100000, "actions": [)";
    // Each duration fits in int32_t, so the number range is no reason to reject it. Together they
    // come to 400000000000, which no 32-bit total could hold.
    for (int i = 0; i < 200; ++i) longHolds += std::string(i ? "," : "") + R"({"action_type": 2, "duration": 2000000000})";
    longHolds += "]}";
    EXPECT_FALSE(StageJsonParser::ParseFromJsonString(longHolds));
}
