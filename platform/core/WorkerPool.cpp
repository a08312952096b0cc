/*
 * Runs submitted jobs on a fixed set of threads, taking them from the queue in order of arrival.
 * Submit queues a job and wakes one worker; Run executes it outside the lock and then lowers the
 * in-flight count that WaitIdle watches. One mutex guards the queue, the count and the stop flag.
 */
#include "platform/core/WorkerPool.h"

#include "platform/core/Log.h"

#include <algorithm>

namespace Quorlin::Platform {

WorkerPool& WorkerPool::Instance() {
    static WorkerPool pool(std::clamp(std::thread::hardware_concurrency(), 2u, 4u));
    return pool;
}

WorkerPool::WorkerPool(unsigned threads) {
    threads = std::max(1u, threads);
    _threads.reserve(threads);
    for (unsigned i = 0; i < threads; ++i) _threads.emplace_back([this] { Run(); });
}

WorkerPool::~WorkerPool() {
    {
        // Set under the mutex, so a worker between testing its condition and falling asleep cannot
        // miss the wake-up.
        std::lock_guard lock(_mutex);
        _stopping = true;
    }
    _wake.notify_all();
    for (auto& t : _threads) t.join();
}

void WorkerPool::Submit(Job job) {
    if (!job) return;
    {
        std::lock_guard lock(_mutex);
        _jobs.push_back(std::move(job));
        // Raised under the same lock as the push, so WaitIdle cannot see zero while a job is
        // queued.
        ++_inFlight;
    }
    _wake.notify_one();
}

size_t WorkerPool::InFlight() const {
    std::lock_guard lock(_mutex);
    return _inFlight;
}

bool WorkerPool::WaitIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(_mutex);
    return _idle.wait_for(lock, timeout, [this] { return _inFlight == 0; });
}

bool WorkerPool::IsWorkerThread() const {
    const auto self = std::this_thread::get_id();
    return std::any_of(_threads.begin(), _threads.end(), [self](const std::thread& t) { return t.get_id() == self; });
}

void WorkerPool::Run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(_mutex);
            _wake.wait(lock, [this] { return _stopping || !_jobs.empty(); });
            // Jobs still queued at shutdown are run: their awaiters expect an answer.
            if (_jobs.empty()) return;
            job = std::move(_jobs.front());
            _jobs.pop_front();
        }
        try {
            job();
        } catch (const std::exception& e) {
            Log::Error(std::string("WorkerPool >> job threw: ") + e.what());
        } catch (...) {
            Log::Error("WorkerPool >> job threw an unknown exception");
        }
        {
            // Lowered only after the job has returned or thrown, so whatever it posted is already
            // with the dispatcher when the pool goes idle.
            std::lock_guard lock(_mutex);
            --_inFlight;
        }
        _idle.notify_all();
    }
}

} // namespace Quorlin::Platform
