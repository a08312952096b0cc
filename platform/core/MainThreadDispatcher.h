#pragma once
// Hands work to the main thread. Anything may Post() from any thread; the work runs on the main
// thread in the Dispatch phase of the next frame (FrameLoop), in posting order. Work posted while
// the queue is being drained runs in the following frame, so a job that re-posts itself runs
// once per frame instead of spinning.
//
// Delayed work (PostAfter) is due on the frame clock: it runs in the Dispatch phase of the first
// frame whose frame clock is at or after the due time, after the plain posts of that frame.
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace Quorlin::Platform {

class MainThreadDispatcher {
public:
    using Work = std::function<void()>;
    using DelayedId = uint64_t;

    // The process-wide dispatcher. Its first use installs its drain as the Dispatch hook of
    // FrameLoop and takes the calling thread as the main thread.
    static MainThreadDispatcher& Instance();

    // Thread-safe.
    void Post(Work work);

    // Main thread only: runs `work` once the frame clock reaches now + seconds (never in the
    // current frame). Returns an id for CancelDelayed.
    DelayedId PostAfter(double seconds, Work work);
    // Drops delayed work that has not run yet; returns whether there was any.
    bool CancelDelayed(DelayedId id);

    bool IsMainThread() const;
    // Rebinds the main thread to the calling thread (a backend calls this from its loop thread).
    void SetMainThread();

    // Runs what was posted before this call and the delayed work that is due. The Dispatch hook
    // calls this; tests driving a loop of their own may call it too. Main thread only.
    void Drain();

    size_t PendingCount() const;
    size_t DelayedCount() const;

private:
    MainThreadDispatcher();

    struct Delayed {
        double due;
        Work work;
    };

    mutable std::mutex _mutex;
    std::vector<Work> _queue;
    std::atomic<std::thread::id> _mainThread;
    // Main-thread only: keyed by id, which also gives ties their registration order.
    std::map<DelayedId, Delayed> _delayed;
    DelayedId _nextDelayed = 1;
};

} // namespace Quorlin::Platform
