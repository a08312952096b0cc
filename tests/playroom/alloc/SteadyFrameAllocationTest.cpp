// A steady frame of the loaded play room allocates nothing: the whole FrameLoop::RunFrame with
// about 70 views on the stage, with an autoplay bot's fingers judging every cell (scores, combo
// digits, badge, lane effects, the hit-error bar's ticks) and with nobody playing (every cell
// missed, the blood bar moving).
// Allocations are counted by replacing the global operator new in this test program.
#include <gtest/gtest.h>

#include <algorithm>

#include "playroom/view/hud/HitErrorBar.h"
#include "tests/support/CountingNew.h"
#include "tests/support/StreamPlayRoom.h"

namespace {

using QuorlinTest::Allocations;
using QuorlinTest::StreamPlayRoom;

class SteadyFrameAllocations : public ::testing::TestWithParam<bool> {};

TEST_P(SteadyFrameAllocations, NoHeapAllocationInAPlayRoomFrame) {
    const bool fingers = GetParam();
    StreamPlayRoom room(fingers, 1200, 45.0, QUORLIN_ASSETS_DIR, true); // 40 s of stream, the bar on
    auto* controller = room.Controller();
    ASSERT_NE(controller, nullptr);

    long allocations = 0;
    size_t visible = 0;
    for (int i = 0; i < 20 * 60; ++i) {
        room.StepFingers();
        const long before = Allocations();
        room.RunFrame();
        allocations += Allocations() - before;
        visible = std::max(visible, controller->visibleBeatmapObjs.size());
    }
    EXPECT_GT(visible, 50u);
    Quorlin::Platform::Node* bar = controller->GetNode()->FindPath("Stage/HitErrorBar");
    ASSERT_NE(bar, nullptr);
    const size_t presses = bar->GetComponent<Korvo::Game::PlayRoom::HitErrorBar>()->Track().Count();
    EXPECT_EQ(presses, fingers ? Korvo::Game::PlayRoom::HitErrorTrack::kCapacity : 0u);
    if (fingers)
        EXPECT_GT(controller->ViewModel.Score, 0);
    else
        EXPECT_EQ(controller->ViewModel.Score, 0);
    EXPECT_EQ(allocations, 0) << "heap allocations in 1200 steady frames";
}

INSTANTIATE_TEST_SUITE_P(Frames, SteadyFrameAllocations, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "AutoplayFingers" : "NobodyPlaying"; });

} // namespace
