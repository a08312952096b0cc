// A steady frame of the loaded play room allocates nothing: the whole FrameLoop::RunFrame with
// about 70 views on the stage, with an autoplay bot's fingers judging every cell (scores, combo
// digits, badge, lane effects) and with nobody playing (every cell missed, the blood bar moving).
// Allocations are counted by replacing the global operator new in this test program.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/CountingNew.h"
#include "tests/support/StreamPlayRoom.h"

namespace {

using QuorlinTest::Allocations;
using QuorlinTest::StreamPlayRoom;

class SteadyFrameAllocations : public ::testing::TestWithParam<bool> {};

TEST_P(SteadyFrameAllocations, NoHeapAllocationInAPlayRoomFrame) {
    const bool fingers = GetParam();
    StreamPlayRoom room(fingers, 1200, 45.0, QUORLIN_ASSETS_DIR); // 40 s of stream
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
    if (fingers)
        EXPECT_GT(controller->ViewModel.Score, 0);
    else
        EXPECT_EQ(controller->ViewModel.Score, 0);
    EXPECT_EQ(allocations, 0) << "heap allocations in 1200 steady frames";
}

INSTANTIATE_TEST_SUITE_P(Frames, SteadyFrameAllocations, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "AutoplayFingers" : "NobodyPlaying"; });

} // namespace
