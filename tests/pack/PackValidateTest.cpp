/*
 * Checks the beatmap validator at three levels: the game's built-in beatmaps against fixed
 * figures, one faulty beatmap against the exact positions of its faults, and the validate command
 * against its exit status. Built-in texts are loaded through Asset, and two tests read their JSON
 * directly to check the order and spread of the cells. The report separates beatmaps that cannot
 * be read, which give no report, from those that are readable but have problems.
 */
#include "PackTestDir.h"

#include "content/pack/PackTool.h"
#include "content/pack/PackValidate.h"
#include "platform/core/AssetCatalogue.h"

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>

using Quorlin::Pack::BeatmapReport;
using Quorlin::Pack::PackTool;
using Quorlin::Pack::ValidateBeatmap;

namespace {

std::string Asset(const std::string& address) {
    Quorlin::Platform::AssetCatalogue assets(QUORLIN_ASSETS_DIR);
    auto text = assets.LoadText(address);
    // ASSERT cannot be used in a function that returns a value. A missing asset is recorded as a
    // failure here and the caller goes on with an empty text.
    EXPECT_TRUE(text) << address;
    return text.value_or("");
}

// Expected figures for one asset, with times in milliseconds. The rows below are filled by
// position, so a field moved here silently changes their meaning.
struct BuiltInCase {
    const char* address;
    float bpm;
    int32_t totalTime;
    int32_t taps, holds, minHold, maxHold, firstTs, lastTs;
};

// The built-in beatmaps are content the game is designed around: the guide room's tempo,
// length and cell counts, and a warm-up that makes three views of each kind per lane.
TEST(PackValidateTest, BuiltInBeatmapsAreReportedAsDesigned) {
    // The warm-up row follows from its layout: 4 lanes with 3 cells of each kind give 12 taps and
    // 12 holds, so 24 cells.
    const BuiltInCase cases[] = {
        {"Data/defbpm_en", 210, 37604, 58, 12, 285, 286, 1714, 37142},
        {"Data/defbpm", 130, 62028, 71, 14, 461, 923, 2307, 60923},
        {"Data/preloadbpm", 100, 0, 12, 12, 900, 900, 57000, 78800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        std::string error;
        const auto r = ValidateBeatmap(Asset(c.address), &error);
        ASSERT_TRUE(r) << error;
        EXPECT_EQ(r->bpm, c.bpm);
        EXPECT_EQ(r->totalTime, c.totalTime);
        EXPECT_EQ(r->cells, c.taps + c.holds);
        EXPECT_EQ(r->taps, c.taps);
        EXPECT_EQ(r->holds, c.holds);
        EXPECT_EQ(r->minHoldMs, c.minHold);
        EXPECT_EQ(r->maxHoldMs, c.maxHold);
        EXPECT_EQ(r->firstTs, c.firstTs);
        EXPECT_EQ(r->lastTs, c.lastTs);
        // Each scoring node is worth at most 3 points, so a beatmap of one tap has a maximum of 3.
        EXPECT_EQ(r->maxScore, 3 * r->nodeCount);
        // A hold scores once per checkpoint, its head being the first of them.
        EXPECT_EQ(r->nodeCount, r->taps + r->checkpoints);
        EXPECT_FALSE(r->HasProblems());
        EXPECT_EQ(r->cellsPerLane.size(), 4u);
    }
}

TEST(PackValidateTest, TutorialsTeachTapsBeforeHolds) {
    for (const char* address : {"Data/defbpm_en", "Data/defbpm"}) {
        SCOPED_TRACE(address);
        const auto json = nlohmann::json::parse(Asset(address));
        bool holdSeen = false;
        for (const auto& a : json["actions"]) {
            // Action type 2 is a hold. Cells are visited in file order, and after the first hold
            // any other type fails the test.
            if (a["action_type"] == 2)
                holdSeen = true;
            else
                EXPECT_FALSE(holdSeen) << "a tap after the first hold at " << a["ts"];
        }
        // Without this, a beatmap with no holds at all would pass the loop above.
        EXPECT_TRUE(holdSeen);
    }
}

TEST(PackValidateTest, WarmUpHasThreeCellsOfEachKindPerLane) {
    const auto json = nlohmann::json::parse(Asset("Data/preloadbpm"));
    std::map<std::pair<int, int>, int> counts; // (key, action type) -> cells
    for (const auto& a : json["actions"])
        counts[{a["key"].get<int>(), a["action_type"].get<int>()}]++;
    for (int key = 0; key < 4; ++key) {
        // The inner parentheses keep the macro from splitting the braced key at its comma.
        EXPECT_EQ((counts[{key, 0}]), 3) << key;
        EXPECT_EQ((counts[{key, 2}]), 3) << key;
    }
    EXPECT_TRUE(json.contains("ambients"));
    EXPECT_TRUE(json.contains("speed"));
}

// One small beatmap with every authoring fault the game silently tolerates.
TEST(PackValidateTest, ReportsFaultsTheGameWouldPlaySilently) {
    const std::string text = R"({"bpm": 120, "total_time": 9000, "actions": [
        {"ts": 1000, "key": 0, "action_type": 2, "duration": 1500},
        {"ts": 1200, "key": 1, "action_type": 0},
        {"ts": 2000, "key": 0, "action_type": 0},
        {"ts": 1800, "key": 2, "action_type": 0},
        {"ts": 3000, "key": 5, "action_type": 0},
        {"ts": 3000, "key": -1, "action_type": 0},
        {"ts": 4000, "key": 1, "action_type": 0},
        {"ts": 4000, "key": 2, "action_type": 0}
    ]})";
    const auto r = ValidateBeatmap(text);
    ASSERT_TRUE(r);
    // These are positions in the actions list, not key values: entry 4 has key 5 and entry 5 has
    // key -1.
    EXPECT_EQ(r->keysOutOfRange, (std::vector<int32_t>{4, 5}));
    // Entry 3 starts at 1800, after entry 2 at 2000; the entries behind it are in order again.
    EXPECT_EQ(r->unsortedAt, (std::vector<int32_t>{3}));
    // The hold on lane 0 runs to 2500 over the tap at 2000; keys 5 and -1 both land on lane 3
    // at 3000.
    EXPECT_EQ(r->laneOverlaps, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {4, 5}}));
    // Two cells share 3000 and two share 4000, which makes 2 groups and 4 cells. The pair at 3000
    // counts although both cells fall on one lane.
    EXPECT_EQ(r->dualPressureGroups, 2);
    EXPECT_EQ(r->dualPressureCells, 4);
    EXPECT_EQ(r->cellsPerLane.at(3), 2);
    EXPECT_TRUE(r->HasProblems());
}

class PackValidateCommandTest : public PackTestDir {
protected:
    // Rewrites the same map.json on each call and appends the extra options after the file name.
    int Run(const std::string& text, std::vector<std::string> extra = {}) {
        WriteFile("map.json", Quorlin::Platform::ToBytes(text));
        std::vector<std::string> args = {"validate", Path("map.json").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        out.str("");
        err.str("");
        return PackTool().Run(args, out, err);
    }
    std::ostringstream out, err;
};

TEST_F(PackValidateCommandTest, ExitStatusFollowsWhatTheGameCanRead) {
    const std::string good = R"({"bpm":100,"actions":[{"ts":2000,"key":1,"action_type":0}]})";
    // Two cells on one lane at the same time are readable, so the status stays 0 and the overlap
    // is only reported; --strict turns that report into status 1.
    const std::string overlap = R"({"bpm":100,"actions":[{"ts":2000,"key":1},{"ts":2000,"key":1}]})";
    EXPECT_EQ(Run(good), 0) << err.str();
    EXPECT_NE(out.str().find("cells: 1 (1 single-hit, 0 hold)"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("max score: 3"), std::string::npos) << out.str();
    EXPECT_EQ(Run(good, {"--strict"}), 0);
    EXPECT_EQ(Run(overlap), 0);
    EXPECT_NE(out.str().find("same-lane overlaps: 1 #0/#1"), std::string::npos) << out.str();
    EXPECT_EQ(Run(overlap, {"--strict"}), 1);
    // An empty text, broken JSON, a top-level array and a bpm of the wrong type all count as
    // unreadable, even without --strict.
    for (const char* bad : {"", "not json", "[1,2]", R"({"bpm":"fast","actions":[]})"}) {
        EXPECT_EQ(Run(bad), 1) << bad;
        EXPECT_NE(err.str().find("cannot read"), std::string::npos) << err.str();
    }
}

} // namespace
