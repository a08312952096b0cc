/*
 * Checks when interval timers tick, on virtual time stepped at 60 frames per second and, in one
 * test, on the real service. FrameDriver installs the virtual service, so it must exist before a
 * timer is started. Each frame advances the timers first; ticks wrapped by OnMainThread are handed
 * to the dispatcher and run later in that same frame, which is why callbacks can read
 * Time::FrameCount.
 */
#include "platform/core/IntervalTimer.h"

#include "FrameDriver.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Quorlin::Platform;
using Quorlin::Platform::Testing::FrameDriver;

TEST(IntervalTimer, VirtualTicksFireOnTheFirstFrameAtOrAfterEachDueTime) {
    FrameDriver driver;
    driver.Frame(); // frame 0, t = 0
    struct Case {
        double intervalMs;
        std::vector<int64_t> frames; // frames of the first three ticks at 60 fps
    };
    // 1000 ms: exact frames. 250 ms: 15 frames each. 40 ms: due 40, 80, 120 ms -> frames 3 (50 ms),
    // 5 (83.3 ms), 8 (133.3 ms): always the first frame at or after the due time.
    const std::vector<Case> cases{{1000.0, {60, 120, 180}}, {250.0, {15, 30, 45}}, {40.0, {3, 5, 8}}};
    std::vector<std::unique_ptr<IntervalTimer>> timers;
    std::vector<std::vector<int64_t>> seen(cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        auto timer = std::make_unique<IntervalTimer>(cases[i].intervalMs);
        timer->SetElapsed(IntervalTimer::OnMainThread([&, i] {
            // The 40 ms timer ticks many more times in 180 frames, so only the first three are
            // kept.
            if (seen[i].size() < 3) seen[i].push_back(Time::FrameCount());
        }));
        timer->Start();
        // The timer must outlive the loop body, as a destroyed timer no longer ticks.
        timers.push_back(std::move(timer));
    }
    driver.Frames(180);
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(seen[i], cases[i].frames) << "interval " << cases[i].intervalMs;
}

TEST(IntervalTimer, ATickHandedOverBeforeStopStillRunsButNoLaterOne) {
    FrameDriver driver;
    driver.Frame();
    IntervalTimer timer(1000.0);
    std::vector<int64_t> ticks;
    std::vector<std::string> order;
    timer.SetElapsed(IntervalTimer::OnMainThread([&] {
        ticks.push_back(Time::FrameCount());
        order.push_back("tick");
    }));
    // Something that runs in the Timers phase after the service, stopping the timer the same
    // frame its tick was handed over (as the app going to the background would).
    FrameLoop::Instance().Add(FramePhase::Timers, [&] {
        // Frame 60 is t = 1 s, the first due time. The tick is already queued but not yet run, so
        // the log shows "stopped" before "tick".
        if (Time::FrameCount() == 60) {
            timer.Stop();
            order.push_back("stopped");
        }
    });
    timer.Start();
    // Runs past frames 120 and 180, where a timer still running would tick again.
    driver.Frames(200);
    EXPECT_EQ(ticks, std::vector<int64_t>{60});
    EXPECT_EQ(order, (std::vector<std::string>{"stopped", "tick"}));
    EXPECT_FALSE(timer.IsRunning());
}

TEST(IntervalTimer, StopStartRestartsTheCountAndAutoResetOffFiresOnce) {
    FrameDriver driver;
    driver.Frame();
    IntervalTimer repeating(1000.0);
    IntervalTimer once(500.0);
    once.SetAutoReset(false);
    std::vector<int64_t> r, o;
    repeating.SetElapsed(IntervalTimer::OnMainThread([&] { r.push_back(Time::FrameCount()); }));
    once.SetElapsed(IntervalTimer::OnMainThread([&] { o.push_back(Time::FrameCount()); }));
    repeating.Start();
    once.Start();
    // Ends at t = 0.5 s: the one-shot timer fires on this last frame, while the repeating one is
    // only half-way.
    driver.Frames(30); // frames 1..30
    repeating.Stop();
    repeating.Start(); // from t = 0.5 s: next tick at 1.5 s = frame 90
    repeating.Start(); // already running: no effect
    driver.Frames(60); // to frame 90
    // Without the restart the first tick would have come at frame 60.
    EXPECT_EQ(r, std::vector<int64_t>{90});
    EXPECT_EQ(o, std::vector<int64_t>{30});
    EXPECT_FALSE(once.Enabled());
}

TEST(IntervalTimer, RejectsIntervalsOutsideItsRange) {
    // NaN compares false with every bound, so a check written only as "too small or too large"
    // would let it through.
    for (double bad : {0.0, -5.0, 1e12, std::numeric_limits<double>::quiet_NaN()}) {
        EXPECT_THROW(IntervalTimer{bad}, std::invalid_argument) << bad;
    }
    IntervalTimer t(10.0);
    EXPECT_THROW(t.SetInterval(0.0), std::invalid_argument);
    // A refused interval leaves the former one in place.
    EXPECT_DOUBLE_EQ(t.Interval(), 10.0);
}

TEST(IntervalTimer, DestroyedTimerNeverTicks) {
    FrameDriver driver;
    driver.Frame();
    int ticks = 0;
    {
        IntervalTimer timer(100.0);
        timer.SetElapsed([&](const ElapsedEventArgs&) { ++ticks; });
        timer.Start();
    }
    // Thirty frames cover 500 ms, five due times of the destroyed timer.
    driver.Frames(30);
    EXPECT_EQ(ticks, 0);
}

TEST(IntervalTimer, RealServiceTicksOnItsOwnThread) {
    // With no virtual service installed, the timer runs on real time.
    TimerService::SetCurrent(nullptr);
    std::mutex m;
    std::condition_variable cv;
    int ticks = 0;
    std::thread::id tickThread;
    IntervalTimer timer(2.0);
    timer.SetElapsed([&](const ElapsedEventArgs& args) {
        // ticks and tickThread are shared with the waiting test thread, so both sides touch them
        // under m.
        std::lock_guard lock(m);
        tickThread = std::this_thread::get_id();
        EXPECT_GT(args.SignalTimeMs, 0);
        ++ticks;
        cv.notify_all();
    });
    timer.Start();
    {
        std::unique_lock lock(m);
        // The 30 s are only an upper bound; the wait ends at the third tick. The predicate also
        // covers ticks that came before the wait began.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return ticks >= 3; }));
        EXPECT_NE(tickThread, std::this_thread::get_id());
    }
    // Called after m is released, so a tick waiting for the lock can still finish.
    timer.Stop();
}
