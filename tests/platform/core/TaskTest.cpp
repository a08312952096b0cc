/*
 * Drives coroutine tasks frame by frame and checks when they start, suspend, resume, fail and are
 * cancelled. A test calls the driver's Frame to let waiting tasks go on; where a worker job is
 * held back on purpose, the dispatcher is drained directly, because a frame would wait for that
 * job. Awaiters of worker results and of cancelled waits resume on the main thread. Exceptions go
 * to the awaiter, to Result or, for spawned tasks, to the unobserved-exception handler.
 */
#include "platform/core/Task.h"

#include "FrameDriver.h"
#include "platform/core/Log.h"
#include "platform/core/Waits.h"
#include "platform/core/WorkerPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace Quorlin::Platform;
using Quorlin::Platform::Testing::FrameDriver;

namespace {

// A frame of -1 means that no resumption was recorded.
struct Resumption {
    int64_t frame = -1;
    bool onMain = false;
};

// Called inside a coroutine after its co_await, so it tells where and when that coroutine resumed.
Resumption Here() { return {Time::FrameCount(), MainThreadDispatcher::Instance().IsMainThread()}; }

Task<int> AddLater(int a, int b) {
    co_await NextFrame();
    co_return a + b;
}

// Throws after a suspension, so the exception appears while a frame is driven and not in the call
// that starts the task.
Task<int> Fails() {
    co_await NextFrame();
    throw std::runtime_error("broken file");
}

} // namespace

TEST(Task, StartsEagerlyAndAwaitsOtherTasks) {
    FrameDriver driver;
    std::vector<std::string> steps;
    // The lambda needs a name that outlives the task: its captures live in the closure object, not
    // in the coroutine frame, and would dangle after a temporary lambda was gone.
    auto outer = [&]() -> Task<int> {
        steps.push_back("start");
        int v = co_await AddLater(2, 3);
        steps.push_back("after");
        co_return v * 10;
    };
    Task<int> t = outer();
    EXPECT_EQ(steps, std::vector<std::string>{"start"}); // ran up to its first suspension
    EXPECT_FALSE(t.IsDone());
    // Result does not block; on an unfinished task it throws.
    EXPECT_THROW(t.Result(), std::logic_error);
    // One frame finishes both tasks: AddLater returns 5, and outer goes on in the same frame to 5
    // * 10 = 50.
    driver.Frame();
    ASSERT_TRUE(t.IsDone());
    EXPECT_EQ(t.Result(), 50);
    EXPECT_FALSE(t.IsFaulted());
}

TEST(Task, ExceptionsTravelToTheAwaiterAndToResult) {
    FrameDriver driver;
    std::string caught;
    auto outer = [&]() -> Task<void> {
        try {
            co_await Fails();
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
    };
    Task<void> handled = outer();
    // The same failure with nobody awaiting it: the task keeps the exception, and Result rethrows
    // it.
    Task<int> raw = Fails();
    driver.Frame();
    EXPECT_TRUE(handled.IsDone());
    EXPECT_FALSE(handled.IsFaulted());
    EXPECT_EQ(caught, "broken file");
    EXPECT_TRUE(raw.IsFaulted());
    EXPECT_FALSE(raw.IsCanceled());
    EXPECT_THROW(raw.Result(), std::runtime_error);
}

TEST(Task, WorkerResultResumesTheAwaiterOnTheMainThreadInTheNextFrame) {
    FrameDriver driver;
    // Uses up frame 0, so the job starts there and its awaiter is expected back in frame 1.
    driver.Frame();
    std::atomic<bool> ranOnWorker{false};
    Resumption resumed;
    auto job = [&]() -> Task<std::string> {
        std::string s = co_await RunOnWorker([&] {
            ranOnWorker = WorkerPool::Instance().IsWorkerThread();
            return std::string("decrypted");
        });
        resumed = Here();
        co_return s;
    };
    Task<std::string> t = job();
    driver.Frame(); // frame 1: the driver waited for the worker first
    ASSERT_TRUE(t.IsDone());
    EXPECT_EQ(t.Result(), "decrypted");
    EXPECT_TRUE(ranOnWorker);
    EXPECT_TRUE(resumed.onMain);
    EXPECT_EQ(resumed.frame, 1);
}

TEST(Task, WorkerExceptionReachesTheAwaiter) {
    FrameDriver driver;
    Task<int> t = RunOnWorker([]() -> int { throw std::out_of_range("bad block"); });
    driver.Frame();
    ASSERT_TRUE(t.IsFaulted());
    // The exception keeps its own type on the way from the worker, not just its message.
    EXPECT_THROW(t.Result(), std::out_of_range);
}

TEST(Task, CancellingAWaitEndsItWithOperationCanceledOnTheMainThread) {
    FrameDriver driver;
    CancellationTokenSource cts;
    Resumption resumed;
    bool canceled = false;
    auto waiter = [&]() -> Task<void> {
        try {
            // Ten seconds is far beyond the six frames driven here, so only the cancellation can
            // end this wait.
            co_await WaitSeconds(10.0, cts.Token());
        } catch (const OperationCanceled&) {
            canceled = true;
        }
        resumed = Here();
    };
    Task<void> t = waiter();
    // These are frames 0 to 4, which makes the next one frame 5.
    driver.Frames(5);
    EXPECT_FALSE(t.IsDone());
    // Cancelled from another thread: the awaiter still resumes on the main thread.
    std::thread([&] { cts.Cancel(); }).join();
    driver.Frame(); // frame 5
    ASSERT_TRUE(t.IsDone());
    EXPECT_TRUE(canceled);
    EXPECT_TRUE(resumed.onMain);
    EXPECT_EQ(resumed.frame, 5);
    EXPECT_EQ(MainThreadDispatcher::Instance().DelayedCount(), 0u) << "the cancelled wait left its entry behind";
}

TEST(Task, WaitsEndOnTheFrameClockAndAPreCancelledTokenThrowsAtOnce) {
    FrameDriver driver;
    driver.Frame(); // frame 0
    Task<void> wait = WaitSeconds(0.5);
    driver.Frames(30); // frames 1..30; 0.5 s is frame 30
    EXPECT_TRUE(wait.IsDone());
    Task<void> zero = WaitSeconds(0.0);
    EXPECT_FALSE(zero.IsDone()) << "a wait never ends in the frame it started";
    driver.Frame();
    EXPECT_TRUE(zero.IsDone());

    // A wait counts from the frame it starts in: after 29 frames it is still pending, and the 30th
    // ends it.
    Task<void> longer = WaitSeconds(0.5);
    driver.Frames(29);
    EXPECT_FALSE(longer.IsDone());
    driver.Frame();
    EXPECT_TRUE(longer.IsDone());

    CancellationTokenSource cts;
    cts.Cancel();
    // The token is already cancelled, so the task is over without a frame being driven.
    Task<void> pre = WaitSeconds(1.0, cts.Token());
    EXPECT_TRUE(pre.IsCanceled());
}

TEST(Task, CancellingAWorkerTransferDoesNotWaitForTheFunctionAndDropsItsResult) {
    FrameDriver driver;
    CancellationTokenSource cts;
    // The function spins until release is set, and started shows that it has begun, so the
    // cancellation is sure to land in the middle of the job.
    std::atomic<bool> release{false};
    std::atomic<bool> started{false};
    std::atomic<bool> sawCancel{false};
    Task<int> t = RunOnWorker(
        [&](CancellationToken token) {
            started = true;
            while (!release.load()) std::this_thread::yield();
            sawCancel = token.IsCancellationRequested();
            return 7;
        },
        cts.Token());
    while (!started.load()) std::this_thread::yield();
    cts.Cancel();
    MainThreadDispatcher::Instance().Drain(); // the job is still running: the driver cannot wait for it
    EXPECT_TRUE(t.IsCanceled());
    release = true;
    // The function can return its 7 now, and this frame gives that late result the chance to
    // replace the cancelled state.
    driver.Frame();
    EXPECT_TRUE(sawCancel) << "the function can see the token";
    EXPECT_TRUE(t.IsCanceled()) << "a result that lost to cancellation must be dropped";
}

TEST(Task, WorkerFunctionCanStopEarlyByPollingTheToken) {
    FrameDriver driver;
    CancellationTokenSource cts;
    cts.Cancel();
    std::atomic<bool> ran{false};
    // With a token cancelled beforehand the function is not run at all: ran is still false after a
    // frame.
    Task<void> skipped = RunOnWorker([&] { ran = true; }, cts.Token());
    EXPECT_TRUE(skipped.IsCanceled());

    CancellationTokenSource later;
    Task<int> polled = RunOnWorker(
        [&](CancellationToken token) {
            // Cancelling from inside the job makes the poll on the next line certain to throw, so
            // the 1 is not returned.
            later.Cancel();
            token.ThrowIfCancellationRequested();
            return 1;
        },
        later.Token());
    driver.Frame();
    EXPECT_TRUE(polled.IsCanceled());
    EXPECT_FALSE(ran);
}

TEST(Task, SpawnedTasksRunToTheEndAndReportUnobservedExceptions) {
    FrameDriver driver;
    std::vector<std::string> reported;
    // The handler is shared by the whole process, so the previous one is kept and put back at the
    // end.
    auto previous = SetUnobservedExceptionHandler([&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& ex) {
            reported.emplace_back(ex.what());
        }
    });
    int finished = 0;
    auto work = [&]() -> Task<void> {
        co_await NextFrame();
        ++finished;
    };
    Spawn(work());
    Spawn(Fails());
    {
        Task<int> dropped = AddLater(1, 1); // goes out of scope unfinished: keeps running
    }
    // The unreachable co_return is what makes this lambda a coroutine; without it the exception
    // would escape from the call itself and never reach Spawn.
    auto immediate = []() -> Task<void> { throw std::logic_error("at once"); co_return; };
    Spawn(immediate());
    // This task fails before any suspension, so it is reported without a frame, ahead of the one
    // that waits for NextFrame.
    EXPECT_EQ(reported, std::vector<std::string>{"at once"});
    driver.Frame();
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(reported, (std::vector<std::string>{"at once", "broken file"}));
    SetUnobservedExceptionHandler(previous);
}

TEST(Task, UnobservedExceptionIsLoggedByDefault) {
    FrameDriver driver;
    LogCapture capture;
    Spawn(Fails());
    driver.Frame();
    EXPECT_TRUE(capture.Contains("broken file"));
}

TEST(CancellationToken, CallbacksRunOnceAndUnregisteredOnesNever) {
    CancellationTokenSource cts;
    int a = 0, b = 0;
    auto ra = cts.Token().Register([&] { ++a; });
    {
        // The returned handle holds the registration: rb is destroyed at the end of this scope,
        // before Cancel, so its callback does not run.
        auto rb = cts.Token().Register([&] { ++b; });
    }
    cts.Cancel();
    cts.Cancel();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    int late = 0;
    auto rl = cts.Token().Register([&] { ++late; });
    EXPECT_EQ(late, 1) << "registering on a cancelled token runs the callback at once";
    EXPECT_FALSE(CancellationToken::None().IsCancellationRequested());
    EXPECT_FALSE(CancellationToken::None().CanBeCanceled());
}
