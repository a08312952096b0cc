/*
 * Checks that work posted to the dispatcher, from whichever thread, runs on the main thread, in
 * order and in the right phase of a frame. Post only queues: nothing runs until FrameDriver runs a
 * frame, which drains the queue between the Timers and Update phases. Delayed work is measured on
 * the frame clock, so the expected frames can be worked out exactly. The driver's constructor
 * binds the current thread as the main one.
 */
#include "platform/core/MainThreadDispatcher.h"

#include "FrameDriver.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace Quorlin::Platform;
using Quorlin::Platform::Testing::FrameDriver;

TEST(MainThreadDispatcher, KeepsEachThreadsOrderAndRunsEverythingOnTheMainThread) {
    FrameDriver driver;
    auto& dispatcher = MainThreadDispatcher::Instance();
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    std::vector<std::vector<int>> seen(kThreads);
    // Needs no lock, like seen: both are touched only by posted work, which runs one item after
    // another inside Frame.
    int offMain = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                dispatcher.Post([&, t, i] {
                    if (!dispatcher.IsMainThread()) ++offMain;
                    seen[t].push_back(i);
                });
            }
        });
    }
    for (auto& th : threads) th.join();
    for (const auto& s : seen) EXPECT_TRUE(s.empty()) << "work ran before the frame";

    driver.Frame();
    EXPECT_EQ(offMain, 0);
    // Order is promised only within one posting thread, so each list is checked by itself and the
    // interleaving is left open.
    for (const auto& s : seen) {
        ASSERT_EQ(s.size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(s[i], i);
    }
}

TEST(MainThreadDispatcher, SingleThreadPostingOrderAndWorkPostedWhileDrainingWaitsAFrame) {
    FrameDriver driver;
    auto& dispatcher = MainThreadDispatcher::Instance();
    std::vector<std::pair<int64_t, std::string>> log;
    auto note = [&](std::string what) { log.emplace_back(Time::FrameCount(), std::move(what)); };
    dispatcher.Post([&] {
        note("a");
        // Posted while the queue is being drained, so it must wait for frame 1. Work that keeps
        // posting itself thus cannot hold up a frame for ever.
        dispatcher.Post([&] { note("nested"); });
    });
    dispatcher.Post([&] { note("b"); });

    driver.Frame(); // frame 0
    driver.Frame(); // frame 1
    using Entry = std::pair<int64_t, std::string>;
    EXPECT_EQ(log, (std::vector<Entry>{{0, "a"}, {0, "b"}, {1, "nested"}}));
}

TEST(MainThreadDispatcher, DrainRunsInTheDispatchPhaseBeforeUpdateAndSurvivesClear) {
    FrameDriver driver;
    std::vector<std::string> order;
    FrameLoop::Instance().Add(FramePhase::Timers, [&] { order.push_back("timers"); });
    FrameLoop::Instance().Add(FramePhase::Update, [&] { order.push_back("update"); });
    MainThreadDispatcher::Instance().Post([&] { order.push_back("posted"); });
    driver.Frame();
    // The work was posted after both handlers were added, yet runs between them: the phase
    // decides, not the order of the calls.
    EXPECT_EQ(order, (std::vector<std::string>{"timers", "posted", "update"}));

    // Removes the two handlers above, but the dispatcher's own drain must remain, or posted work
    // would never run again.
    FrameLoop::Instance().Clear();
    order.clear();
    MainThreadDispatcher::Instance().Post([&] { order.push_back("posted"); });
    driver.Frame();
    EXPECT_EQ(order, (std::vector<std::string>{"posted"}));
}

TEST(MainThreadDispatcher, DelayedWorkRunsOnTheFirstFrameAtOrAfterItsDueTime) {
    FrameDriver driver;
    auto& dispatcher = MainThreadDispatcher::Instance();
    driver.Frames(3); // frame clock now at frame 2 = 1/30 s
    struct Case {
        double seconds;
        int64_t expectedFrame;
    };
    // From frame 2: 0 s -> next frame; 0.1 s -> 2/60 + 6/60 = frame 8; 1/60 s exactly -> frame 3.
    const std::vector<Case> cases{{0.0, 3}, {0.1, 8}, {1.0 / 60.0, 3}, {1.0, 62}};
    // -1 marks work that never ran.
    std::vector<int64_t> ranAt(cases.size(), -1);
    for (size_t i = 0; i < cases.size(); ++i) {
        dispatcher.PostAfter(cases[i].seconds, [&, i] { ranAt[i] = Time::FrameCount(); });
    }
    const auto dropped = dispatcher.PostAfter(0.05, [&] { ADD_FAILURE() << "cancelled work ran"; });
    EXPECT_TRUE(dispatcher.CancelDelayed(dropped));
    // The first call already removed the entry, so there is nothing left to cancel.
    EXPECT_FALSE(dispatcher.CancelDelayed(dropped));
    // Runs frames 3 to 63, one past the latest expected run: 1 s is 60 frames after frame 2, so
    // frame 62.
    driver.Frames(61);
    for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(ranAt[i], cases[i].expectedFrame) << "case " << i;
    EXPECT_EQ(dispatcher.DelayedCount(), 0u);
}

TEST(MainThreadDispatcher, IsMainThreadOnlyOnTheBoundThread) {
    FrameDriver driver;
    auto& dispatcher = MainThreadDispatcher::Instance();
    EXPECT_TRUE(dispatcher.IsMainThread());
    // Starts as true, so the check passes only if the other thread really got false.
    bool other = true;
    std::thread([&] { other = dispatcher.IsMainThread(); }).join();
    EXPECT_FALSE(other);
}
