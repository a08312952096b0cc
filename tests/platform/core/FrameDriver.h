#pragma once
// A minimal frame driver for the core tests (the headless backend lives in a higher library):
// frame n at n / 60 s, worker jobs waited for before each frame, virtual timers in Timers phase.
#include "platform/core/FrameLoop.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Time.h"
#include "platform/core/TimerService.h"
#include "platform/core/WorkerPool.h"

#include <chrono>

namespace Quorlin::Platform::Testing {

class FrameDriver {
public:
    FrameDriver() {
        MainThreadDispatcher::Instance().SetMainThread();
        Time::Reset();
        TimerService::SetCurrent(&timers);
        FrameLoop::Instance().SetPhaseHook(FramePhase::Timers, [this] { timers.Advance(seconds * 1000.0); });
    }
    ~FrameDriver() {
        FrameLoop::Instance().SetPhaseHook(FramePhase::Timers, {});
        FrameLoop::Instance().Clear();
        TimerService::SetCurrent(nullptr);
        WorkerPool::Instance().WaitIdle(std::chrono::seconds(10));
        // Leave no work behind for the next test.
        for (int i = 0; i < 4 && MainThreadDispatcher::Instance().PendingCount() > 0; ++i) {
            MainThreadDispatcher::Instance().Drain();
        }
        Time::Reset();
    }

    void Frame() {
        WorkerPool::Instance().WaitIdle(std::chrono::seconds(10));
        seconds = static_cast<double>(next) / 60.0;
        Time::SetFrame(next, static_cast<float>(seconds), next == 0 ? 0.0f : 1.0f / 60.0f);
        ++next;
        FrameLoop::Instance().RunFrame();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    VirtualTimerService timers;
    int64_t next = 0;
    double seconds = 0.0;
};

} // namespace Quorlin::Platform::Testing
