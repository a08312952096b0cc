/*
 * Checks that time under the headless backend is worked out from the frame number and the options,
 * not from the real clock. A test builds a backend, hooks callbacks into the frame loop, a timer
 * or a coroutine, runs a set number of frames and compares the frame numbers and values those
 * callbacks recorded. The frame loop, the clocks and the random generator are reached through
 * process-wide access points, so state carried from one backend to the next matters here. Where no
 * rate is given, the expected numbers rest on 60 frames a second, with frame 0 at time 0.
 */
#include "platform/backends/headless/HeadlessBackend.h"

#include "platform/core/FrameLoop.h"
#include "platform/core/IntervalTimer.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "platform/core/WorkerPool.h"

#include <gtest/gtest.h>

#include <thread>

using namespace Quorlin::Platform;

namespace {

class HeadlessTest : public ::testing::Test {
protected:
    // Callbacks capture locals of the test body by reference, and the loop outlives the test, so
    // they have to be gone before another test runs a frame.
    void TearDown() override { FrameLoop::Instance().Clear(); }
};

} // namespace

TEST_F(HeadlessTest, ClocksFollowTheFrameNumber) {
    for (double fps : {60.0, 30.0, 144.0}) {
        HeadlessBackend backend(fps);
        std::vector<std::tuple<int64_t, float, double, float>> seen;
        // The previous pass left a callback that refers to a vector already destroyed, so it must
        // go before this pass runs any frames.
        FrameLoop::Instance().Clear();
        FrameLoop::Instance().Add(FramePhase::Update, [&] {
            seen.emplace_back(Time::FrameCount(), Time::FrameTime(), Time::AudioTime(), Time::DeltaTime());
        });
        backend.RunFrames(301);
        ASSERT_EQ(seen.size(), 301u);
        for (int64_t n : {0, 1, 7, 299, 300}) {
            const auto& [frame, frameTime, audioTime, delta] = seen[static_cast<size_t>(n)];
            EXPECT_EQ(frame, n);
            // The comparison is exact: n / fps is divided in double and narrowed last. A clock
            // that added up deltas would gather rounding errors by frame 300.
            EXPECT_EQ(frameTime, static_cast<float>(static_cast<double>(n) / fps)) << fps << " fps, frame " << n;
            EXPECT_EQ(audioTime, static_cast<double>(n) / fps);
            EXPECT_EQ(delta, n == 0 ? 0.0f : static_cast<float>(1.0 / fps));
        }
    }
}

TEST_F(HeadlessTest, VirtualWallClockAndSeededRandomMakeRunsRepeatable) {
    HeadlessBackend::Options options;
    options.wallClockStartMs = 1'700'000'000'000;
    options.randomSeed = 99;
    std::vector<int> first;
    {
        HeadlessBackend backend(options);
        backend.RunFrames(91); // frame 90 = 1.5 s
        EXPECT_EQ(Time::WallClockMs(), 1'700'000'001'500);
        for (int i = 0; i < 5; ++i) first.push_back(Random::Shared().Range(0, 1 << 30));
    }
    HeadlessBackend again(options);
    std::vector<int> second;
    // These draws come before any frame has run, while the first set came after 91 frames.
    // Equality therefore also shows that running frames uses up no draws.
    for (int i = 0; i < 5; ++i) second.push_back(Random::Shared().Range(0, 1 << 30));
    EXPECT_EQ(first, second);
}

TEST_F(HeadlessTest, CountdownTicksRunInTheirFrameAndAHandedOverTickSurvivesStop) {
    HeadlessBackend backend;
    backend.RunFrame(); // frame 0
    // A 1000 ms countdown as the play room runs it: tick -> main thread -> step.
    IntervalTimer timer(1000.0);
    int value = 3;
    std::vector<std::pair<int64_t, int>> steps;
    timer.SetElapsed(IntervalTimer::OnMainThread([&] {
        --value;
        steps.emplace_back(Time::FrameCount(), value);
        if (value <= 0) timer.Stop();
    }));
    timer.Start();
    // Stop it from the Timers phase of frame 120, after its tick was handed over.
    FrameLoop::Instance().Add(FramePhase::Timers, [&] {
        if (Time::FrameCount() == 120) timer.Stop();
    });
    backend.RunFrames(400);
    using Step = std::pair<int64_t, int>;
    // Started in frame 0, the timer is due at frames 60 and 120. The stop in frame 120 comes after
    // that tick was handed over, so its step still takes value from 2 to 1, and nothing follows at
    // 180.
    EXPECT_EQ(steps, (std::vector<Step>{{60, 2}, {120, 1}}));
    EXPECT_FALSE(timer.IsRunning());

    timer.Start(); // restart from frame 400
    // One step from zero, so the next tick takes the branch in which the step stops its own timer.
    value = 1;
    backend.RunFrames(61); // frames 401..461: due at frame 460
    EXPECT_EQ(steps.back(), (Step{460, 0}));
    const size_t count = steps.size();
    backend.RunFrames(200);
    EXPECT_EQ(steps.size(), count) << "a timer stopped by its own step must not tick again";
}

TEST_F(HeadlessTest, ReportTimerAt180SecondsLandsOnItsFrame) {
    HeadlessBackend backend(50.0);
    IntervalTimer report(180000.0);
    std::vector<int64_t> frames;
    report.SetElapsed(IntervalTimer::OnMainThread([&] { frames.push_back(Time::FrameCount()); }));
    report.Start(); // before frame 0: virtual time 0
    // This runs frames 0 to 18049. At 50 fps 180 s are 9000 frames, so two reports fit, with 49
    // frames to spare after the second.
    backend.RunFrames(50 * 361);
    EXPECT_EQ(frames, (std::vector<int64_t>{9000, 18000}));
}

TEST_F(HeadlessTest, WorkerJobsTakeZeroVirtualTime) {
    HeadlessBackend backend;
    backend.RunFrames(10);
    for (int trial = 0; trial < 3; ++trial) {
        const int64_t started = backend.NextFrame() - 1;
        int64_t resumedAt = -1;
        // The lambda stays a named local because a coroutine lambda reads its captures from the
        // closure object, which must live until the task is done.
        auto job = [&]() -> Task<int> {
            int v = co_await RunOnWorker([] {
                // Real work of uneven length: must not show in virtual time.
                volatile uint64_t x = 0;
                for (uint64_t i = 0; i < 2'000'000; ++i) x = x + i;
                return static_cast<int>(x & 1) + 1;
            });
            resumedAt = Time::FrameCount();
            co_return v;
        };
        Task<int> t = job();
        // One frame has to be enough however long the loop really takes, so the frame must wait
        // for the outstanding job.
        backend.RunFrame();
        ASSERT_TRUE(t.IsDone()) << "trial " << trial;
        EXPECT_EQ(resumedAt, started + 1);
    }
}

TEST_F(HeadlessTest, RunUntilReportsWhetherThePredicateHeld) {
    HeadlessBackend backend;
    Task<void> wait = WaitSeconds(1.0);
    EXPECT_TRUE(backend.RunUntil([&] { return wait.IsDone(); }, 100));
    EXPECT_EQ(backend.NextFrame(), 61) << "frames 0..60, stopping as soon as it held";
    // A predicate that never holds uses up the whole limit: frames 61 to 65, which leaves 66 as
    // the next.
    EXPECT_FALSE(backend.RunUntil([] { return false; }, 5));
    EXPECT_EQ(backend.NextFrame(), 66);
}

TEST_F(HeadlessTest, RejectsANonPositiveFrameRate) {
    EXPECT_THROW(HeadlessBackend{0.0}, std::invalid_argument);
    EXPECT_THROW(HeadlessBackend{-60.0}, std::invalid_argument);
}
