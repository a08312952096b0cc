#include "platform/backends/sdl/FramePacer.h"

#include <gtest/gtest.h>

using Quorlin::Platform::FramePacer;

TEST(FramePacerTest, SleepsOutTheRestOfEachIntervalOnAFixedSchedule) {
    FramePacer pacer(100.0); // 10 ms frames
    // The schedule starts with the first frame (deadlines at 12, 22, 32, 42 ms): the sleeps fill
    // each frame up to its deadline, whatever the sleep before overshot.
    EXPECT_NEAR(pacer.SleepAfterFrame(0.002), 0.010, 1e-9);
    EXPECT_NEAR(pacer.SleepAfterFrame(0.016), 0.006, 1e-9);
    // A frame that ran 1 ms late: no sleep, and the schedule keeps its place.
    EXPECT_EQ(pacer.SleepAfterFrame(0.033), 0.0);
    EXPECT_NEAR(pacer.SleepAfterFrame(0.035), 0.007, 1e-9);
}

TEST(FramePacerTest, AStallRestartsTheScheduleInsteadOfBursting) {
    FramePacer pacer(100.0);
    pacer.SleepAfterFrame(0.0);
    // Half a second without a frame: the next frames are paced again at once, not run back to
    // back to catch up.
    EXPECT_NEAR(pacer.SleepAfterFrame(0.5), 0.0, 1e-9);
    EXPECT_NEAR(pacer.SleepAfterFrame(0.501), 0.009, 1e-9);
}

TEST(FramePacerTest, TheCapIsTheDisplayRateElseTheFallbackAndZeroMeansNone) {
    EXPECT_EQ(FramePacer::CapFor(60), 60.0);
    EXPECT_EQ(FramePacer::CapFor(144), 144.0);
    EXPECT_EQ(FramePacer::CapFor(0), FramePacer::kFallbackRate);
    EXPECT_EQ(FramePacer::CapFor(-1), FramePacer::kFallbackRate);
    FramePacer none;
    EXPECT_FALSE(none.Active());
    EXPECT_EQ(none.SleepAfterFrame(1.0), 0.0);
}
