#include "platform/core/MainThreadDispatcher.h"

#include "platform/core/FrameLoop.h"
#include "platform/core/Time.h"

#include <algorithm>

namespace Quorlin::Platform {
namespace {

// The frame clock is a float: a due time computed in double may sit a rounding step above the
// frame it was meant for (0.05 s + 0.1 s vs (float)0.15). One microsecond absorbs that without
// moving any due time by a whole frame at any sane frame rate.
constexpr double kDueTolerance = 1e-6;

} // namespace

MainThreadDispatcher& MainThreadDispatcher::Instance() {
    static MainThreadDispatcher dispatcher;
    return dispatcher;
}

MainThreadDispatcher::MainThreadDispatcher() : _mainThread(std::this_thread::get_id()) {
    FrameLoop::Instance().SetPhaseHook(FramePhase::Dispatch, [this] { Drain(); });
}

void MainThreadDispatcher::Post(Work work) {
    if (!work) return;
    std::lock_guard lock(_mutex);
    _queue.push_back(std::move(work));
}

MainThreadDispatcher::DelayedId MainThreadDispatcher::PostAfter(double seconds, Work work) {
    const double due = static_cast<double>(Time::FrameTime()) + std::max(0.0, seconds);
    std::lock_guard lock(_mutex);
    DelayedId id = _nextDelayed++;
    _delayed.emplace(id, Delayed{due, std::move(work)});
    return id;
}

bool MainThreadDispatcher::CancelDelayed(DelayedId id) {
    std::lock_guard lock(_mutex);
    return _delayed.erase(id) > 0;
}

bool MainThreadDispatcher::IsMainThread() const { return _mainThread.load() == std::this_thread::get_id(); }

void MainThreadDispatcher::SetMainThread() { _mainThread.store(std::this_thread::get_id()); }

void MainThreadDispatcher::Drain() {
    std::vector<Work> batch;
    std::vector<Work> due;
    const double now = static_cast<double>(Time::FrameTime()) + kDueTolerance;
    {
        std::lock_guard lock(_mutex);
        batch.swap(_queue);
        // Taken under the lock before anything runs: delayed work registered by the work of
        // this drain waits for the next frame even with a zero delay.
        std::vector<std::pair<double, DelayedId>> order;
        for (const auto& [id, d] : _delayed) {
            if (d.due <= now) order.emplace_back(d.due, id);
        }
        std::sort(order.begin(), order.end());
        for (const auto& [dueTime, id] : order) {
            auto it = _delayed.find(id);
            due.push_back(std::move(it->second.work));
            _delayed.erase(it);
        }
    }
    for (auto& w : batch) w();
    for (auto& w : due) w();
}

size_t MainThreadDispatcher::PendingCount() const {
    std::lock_guard lock(_mutex);
    return _queue.size();
}

size_t MainThreadDispatcher::DelayedCount() const {
    std::lock_guard lock(_mutex);
    return _delayed.size();
}

} // namespace Quorlin::Platform
