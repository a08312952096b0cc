/*
 * Checks how a beatmap becomes a timeline of cell models with timestamps, scoring unit counts and
 * dual pressure marks. Input order is kept, and the models stay usable after the source beatmap is
 * gone.
 */
#include "playroom/rules/GameStageDataProvider.h"

#include <gtest/gtest.h>

#include "RulesTestSupport.h"

using namespace Korvo::Game;
using namespace Korvo::Game::Testing;

namespace {
// The user info is read from the concrete class, so that is found first; whatever is not a tap is
// taken for a hold.
bool Dual(const BaseBeatmapCellModel& m) {
    if (auto* tap = dynamic_cast<const HitBeatmapCellModel*>(&m)) return tap->userInfo()->DualPressure;
    return static_cast<const HoldBeatmapCellModel&>(m).userInfo()->DualPressure;
}
} // namespace

TEST(GameStageDataProvider, DualPressureCountsTapsSharingATimestamp) {
    struct Row {
        const char* name;
        std::vector<BeatmapActionModel> actions;
        std::vector<bool> dual;
    };
    // Two taps at one timestamp are needed to set the mark, and holds don't count towards it. Once
    // set, it covers the other cells at that time too, so the hold in the third row gets it.
    const Row rows[] = {
        {"two taps", {Tap(500, 0), Tap(500, 3)}, {true, true}},
        {"tap and hold", {Tap(500, 0), Hold(500, 1, 300)}, {false, false}},
        {"two taps and a hold", {Tap(500, 0), Hold(500, 1, 300), Tap(500, 2)}, {true, true, true}},
        {"two holds", {Hold(500, 0, 300), Hold(500, 1, 300)}, {false, false}},
        {"different times", {Tap(500, 0), Tap(501, 0)}, {false, false}},
    };
    for (const Row& r : rows) {
        GameStageDataProvider p(MakeBeatmap(r.actions));
        std::vector<bool> got;
        for (const auto& m : p.TimelineModels) got.push_back(Dual(*m));
        EXPECT_EQ(got, r.dual) << r.name;
    }
}

TEST(GameStageDataProvider, TimelineKeepsFileOrderAndCountsScoringUnits) {
    std::vector<BeatmapActionModel> actions;
    for (int i = 0; i < 10; ++i) actions.push_back(Tap(3000 - i * 100, i % 4)); // descending: kept as given
    actions.push_back(Hold(5000, 0, 900));                                       // 7 checkpoints
    GameStageDataProvider p(MakeBeatmap(actions));
    EXPECT_EQ(p.BeatmapsCount, 11);
    // Ten taps at one unit each plus the hold's head and 7 checkpoints: 10 + 8 = 18.
    EXPECT_EQ(p.NodeCount, 18);
    ASSERT_EQ(p.Timestamps.size(), 11u);
    EXPECT_EQ(p.Timestamps.front(), 3000);
    EXPECT_EQ(p.Timestamps[9], 2100);
    EXPECT_EQ(p.TimelineModels[10]->Model.nodeID, 10);
    EXPECT_TRUE(p.IsReady());
}

TEST(GameStageDataProvider, RefreshReadsTheBeatmapOfThePlayRoomAndOwnsItsCopy) {
    FixedPlayRoomContext context;
    ScopedPlayRoomContext scope(&context);
    GameStageDataProvider p;
    p.Refresh();
    EXPECT_TRUE(p.TimelineModels.empty());
    {
        auto beatmap = std::make_unique<BeatmapModel>(MakeBeatmap({Tap(100, 0), Hold(200, 1, 250)}));
        context.beatmap = beatmap.get();
        p.Refresh();
        // Cleared while the beatmap still exists, so the context is not left pointing at freed
        // memory.
        context.beatmap = nullptr;
    } // the hub may drop its beatmap while the play goes on
    ASSERT_EQ(p.TimelineModels.size(), 2u);
    EXPECT_EQ(p.TimelineModels[1]->Model.ts, 200);
    EXPECT_EQ(p.NodeCount, 1 + 3);
}
