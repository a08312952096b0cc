#include "playroom/view/cells/CellLiveController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "CellTestSupport.h"
#include "platform/core/SettingsStore.h"
#include "playroom/view/cells/SingleHitBeatmapCell.h"
#include "playroom/view/cells/SingleHoldBeatmapCell.h"

using namespace Korvo::Game;
using namespace Korvo::Game::Testing;
using Quorlin::Platform::SettingsStore;

namespace {

class CellSpawning : public CellStageTest {};

TEST_F(CellSpawning, AtMostFourCellsEnterPerFrameTheFifthTheNext) {
    Load({{2000, 0}, {2000, 1}, {2000, 2}, {2000, 3}, {2000, 0}});
    Frame(499.0f); // 1999 ms ahead: nothing is due
    EXPECT_TRUE(stage->visible.empty());

    Frame(500.0f);
    ASSERT_EQ(stage->visible.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(stage->visible[i]->CellModel(), &ModelAt(i)) << i;
    EXPECT_FALSE(ModelAt(4).isInited);

    Frame(516.0f);
    ASSERT_EQ(stage->visible.size(), 5u);
    EXPECT_EQ(stage->visible[4]->CellModel(), &ModelAt(4));
    EXPECT_EQ(stage->added, 5);
    // Every view hangs under the cell node, placed for the frame's playing time.
    for (BaseBeatmapCell* v : stage->visible) {
        auto* node = GameBeatmapCellDefine::CellTypeOf(v)->GetNode();
        EXPECT_EQ(node->Parent(), stage->cellNodes);
        EXPECT_TRUE(node->ActiveInHierarchy());
    }
}

TEST_F(CellSpawning, IndexPassedOverForALaterDueOneIsNeverSpawned) {
    // Out of order: the second cell is due first, and the walk moves past the first for good.
    Load({{5000, 0}, {1000, 1}});
    Frame(0.0f);
    ASSERT_EQ(stage->visible.size(), 1u);
    EXPECT_EQ(stage->visible[0]->CellModel(), &ModelAt(1));
    EXPECT_EQ(stage->live->LastIndex(), 2);
    Frame(4000.0f);
    EXPECT_FALSE(ModelAt(0).isInited);
    EXPECT_FALSE(stage->live->SearchModelsIndexs(1e9f).has_value());
}

TEST_F(CellSpawning, SearchGivesTheIndicesOfAWalkToTheEndOfTheTimeline) {
    // The walk stops where nothing later is due; for timelines in and out of order it must take
    // exactly what a walk over the whole rest of the timeline takes.
    const std::vector<std::vector<int32_t>> timelines = {
        {1000, 1000, 1000, 1000, 1000, 1000, 2000, 3000, 3000},
        {5000, 1000, 3000, 2000, 9000, 100, 100, 100, 100, 100, 7000, 4000},
        {3000, 3000, 2000, 2000, 1000, 1000, 500},
    };
    for (const auto& ts : timelines) {
        std::vector<Note> notes;
        for (size_t i = 0; i < ts.size(); ++i) notes.push_back({ts[i], static_cast<int>(i % 4)});
        Load(notes);
        size_t next = 0;
        for (float s = 0.0f; s <= 10000.0f; s += 250.0f) {
            std::vector<int32_t> expected;
            for (size_t i = next; i < ts.size() && expected.size() < 4; ++i)
                if (static_cast<float>(ts[i]) <= s) expected.push_back(static_cast<int32_t>(i));
            if (!expected.empty()) next = static_cast<size_t>(expected.back()) + 1;
            const auto got = stage->live->SearchModelsIndexs(s);
            if (!got) {
                EXPECT_TRUE(expected.empty()) << s;
                continue;
            }
            EXPECT_EQ(std::vector<int32_t>(got->begin(), got->end()), expected) << "at " << s;
        }
        EXPECT_EQ(stage->live->LastIndex(), static_cast<int32_t>(next));
    }
}

TEST_F(CellSpawning, EmptyTimelineSpawnsNothing) {
    Load({});
    EXPECT_FALSE(stage->live->SearchModelsIndexs(1e9f).has_value());
    Frame(1000.0f);
    EXPECT_TRUE(stage->visible.empty());
    EXPECT_EQ(stage->added, 0);
}

TEST_F(CellSpawning, RecycleFramesForTapsAndHolds) {
    struct Case {
        const char* what;
        Note note;
        float lastVisible; // last playing time at which the view is still on the stage
    };
    // Tap: T + 604 + 16; hold: T + D + 604. Recycled in the first frame past that.
    const Case cases[] = {
        {"tap", {1000, 2}, 1620.0f},
        {"hold", {1000, 1, 500}, 2104.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Load({c.note});
        Frame(0.0f);
        ASSERT_EQ(stage->visible.size(), 1u);
        BeatmapCellView* view = VisibleViewOf(0);
        Frame(c.lastVisible);
        EXPECT_EQ(stage->visible.size(), 1u);
        Frame(c.lastVisible + 0.5f);
        EXPECT_TRUE(stage->visible.empty());
        // Taken off the stage into the pool of its kind and key value, unjudged cell booked a miss.
        EXPECT_EQ(view->GetNode()->Parent(), nullptr);
        EXPECT_FALSE(view->GetNode()->ActiveSelf());
        EXPECT_EQ(stage->live->ReusePool().Count(CellReusePool::Identifier(ModelAt(0))), 1u);
        EXPECT_EQ(ModelAt(0).state().State, CellModelStateInnerState::Invisible);
        EXPECT_EQ(ModelAt(0).HitResult().innerHitResult, InnerHitResult::Miss);
        EXPECT_EQ(stage->viewModel.Blood, GameDetailConstant::Blood::Initial - GameDetailConstant::Blood::OneMissReduce);
    }
}

TEST_F(CellSpawning, UntouchedHoldIsMissed604msAfterItsTimestampAndBookedOnce) {
    Load({{1000, 3, 400}});
    const int32_t blood = stage->viewModel.Blood;
    Frame(0.0f);
    const float missAt = GameDetailConstant::NodeEndDeltaTime() + 1000.0f;
    Frame(missAt);
    EXPECT_TRUE(ModelAt(0).HitResult().IsNone());
    Frame(std::nextafter(missAt, 1e9f));
    EXPECT_EQ(ModelAt(0).HitResult().innerHitResult, InnerHitResult::Miss);
    EXPECT_EQ(ModelAt(0).HeadHitResult().innerHitResult, InnerHitResult::Miss);
    EXPECT_EQ(stage->viewModel.Blood, blood - 1);
    // The view stays until the recycle time; the second booking there counts nothing more.
    EXPECT_EQ(stage->visible.size(), 1u);
    Frame(2004.5f);
    EXPECT_TRUE(stage->visible.empty());
    EXPECT_EQ(stage->viewModel.Blood, blood - 1);
    EXPECT_EQ(stage->viewModel.CurrentCombo, 0);
}

TEST_F(CellSpawning, PooledViewIsReusedOnlyForTheSameKindAndRawKeyValue) {
    // Raw key 7 plays on the fourth lane like 3, but pools apart from it.
    Load({{1000, 7}, {3000, 3}, {3000, 7, 300}, {5000, 7}});
    Frame(0.0f);
    BeatmapCellView* first = VisibleViewOf(0);
    Frame(1700.0f); // first recycled, the second and third spawned
    EXPECT_EQ(stage->live->ReusePool().Count("0_7"), 1u);
    EXPECT_NE(VisibleViewOf(1), first);
    EXPECT_NE(VisibleViewOf(2), first);
    EXPECT_EQ(stage->live->ReusePool().Count("0_7"), 1u);
    Frame(3600.0f); // the fourth is due: key 7, single tap
    EXPECT_EQ(VisibleViewOf(3), first);
    EXPECT_EQ(stage->live->ReusePool().Count("0_7"), 0u);
}

TEST_F(CellSpawning, NothingHappensOnceThePlayRoomHasGone) {
    Load({{1000, 0}, {1200, 1}});
    Frame(0.0f);
    BeatmapCellView* view = VisibleViewOf(0);
    std::unique_ptr<CellLiveController> live = std::move(stage->live);
    std::weak_ptr<FakeStage> weak = stage;
    stage.reset();
    ASSERT_TRUE(weak.expired());
    EXPECT_EQ(live->CurrentStage(), nullptr);
    context.playingTime = 20000.0f;
    live->Update(20000.0f);
    live->GenerateCellIfNeed(20000.0f);
    EXPECT_TRUE(attribution.empty());
    // Put away without a play room: detached and hidden, but not pooled.
    live->Enqueue(*view);
    EXPECT_FALSE(view->GetNode()->ActiveSelf());
    EXPECT_EQ(live->ReusePool().TotalCount(), 0u);
}

class FifteenSecondEvent : public CellStageTest {};

TEST_F(FifteenSecondEvent, SentOncePerDeviceAlsoAcrossRestarts) {
    Load({});
    Frame(15000.0f);
    EXPECT_TRUE(attribution.empty());
    Frame(15000.5f);
    Frame(16000.0f);
    ASSERT_EQ(attribution.size(), 1u);
    EXPECT_EQ(attribution[0], "game_15_second");

    // The flag is already on disk: a fresh process reading the same directory knows it.
    SettingsStore restarted;
    restarted.Open(settingsDir);
    EXPECT_EQ(restarted.GetInt(CellLiveController::kHasSentPlayed15sAFKey), 1);

    SettingsStore::Instance().Open(settingsDir);
    Load({});
    EXPECT_TRUE(stage->live->HasSentPlayed15SAf());
    Frame(30000.0f);
    EXPECT_EQ(attribution.size(), 1u);
}

class PoolWarmUp : public CellStageTest {};

TEST_F(PoolWarmUp, BuiltInBeatmapMakesThreeIdleViewsOfEachKindPerKey) {
    const auto warmUp = CellLiveController::LoadPreloadBeatmap();
    ASSERT_TRUE(warmUp.has_value());
    EXPECT_EQ(warmUp->bpm, 100.0f);
    EXPECT_EQ(warmUp->totalTime, 0);
    ASSERT_EQ(warmUp->actions.size(), 24u);

    Load({{1000, 2}});
    stage->live->PreRecycleCells();
    CellReusePool& pool = stage->live->ReusePool();
    EXPECT_EQ(pool.TotalCount(), 24u);
    for (int key = 0; key < 4; ++key) {
        EXPECT_EQ(pool.Count("0_" + std::to_string(key)), 3u) << key;
        EXPECT_EQ(pool.Count("1_" + std::to_string(key)), 3u) << key;
    }
    EXPECT_TRUE(stage->visible.empty());

    // Play takes from the pool instead of making a view.
    Frame(0.0f);
    ASSERT_EQ(stage->visible.size(), 1u);
    EXPECT_EQ(pool.Count("0_2"), 2u);
    EXPECT_TRUE(VisibleViewOf(0)->GetNode()->ActiveInHierarchy());
}

TEST_F(PoolWarmUp, MissingOrBrokenPrefabLeavesTheCellUnshown) {
    Load({{1000, 0}});
    EXPECT_EQ(GameBeatmapCellDefine::GenPrefabWith(CellType::SingleHold, ModelAt(0)), nullptr); // wrong kind
    Quorlin::Platform::Engine::Instance().SetAssetsRoot(settingsDir); // no templates there
    Frame(0.0f);
    EXPECT_TRUE(stage->visible.empty());
    EXPECT_TRUE(ModelAt(0).isInited == false);
}

} // namespace

namespace {

TEST_F(PoolWarmUp, ShippedTemplatesCarryTheViewsAndTheirNodes) {
    Quorlin::Platform::Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
    Load({{1000, 0}, {1000, 1, 500}});
    auto* hit = dynamic_cast<SingleHitBeatmapCell*>(GameBeatmapCellDefine::GenPrefabWith(CellType::SingleHit, ModelAt(0)));
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit->HeadImage(), nullptr);
    auto* hold = dynamic_cast<SingleHoldBeatmapCell*>(GameBeatmapCellDefine::GenPrefabWith(CellType::SingleHold, ModelAt(1)));
    ASSERT_NE(hold, nullptr);
    for (bool present : {bool(hold->tailNode), bool(hold->headNode), bool(hold->headShapeChangedNode),
                         bool(hold->normalLinePloygon), bool(hold->shapeChangedLinePloygon)})
        EXPECT_TRUE(present);
}

} // namespace
