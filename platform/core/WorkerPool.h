#pragma once
// A few worker threads for file work, decryption and decoding. Game state stays on the main
// thread: RunOnWorker runs a function on the pool and hands its result (or exception) back to the
// awaiting coroutine on the main thread through the dispatcher.
//
// Every job counts as in flight from Submit until it has finished and posted its continuation.
// The headless backend waits for the pool to be idle before each frame, which makes worker work
// take zero virtual time: a job started in frame n resumes its awaiter in frame n + 1.
#include "platform/core/Cancellation.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Task.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace Quorlin::Platform {

class WorkerPool {
public:
    using Job = std::function<void()>;

    // The process-wide pool (min(4, hardware threads), at least 2). Threads start on first use.
    static WorkerPool& Instance();

    explicit WorkerPool(unsigned threads);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Thread-safe. A job must not throw (RunOnWorker wraps its function); one that does is
    // logged and dropped so the worker thread survives.
    void Submit(Job job);

    // Jobs submitted and not yet finished.
    size_t InFlight() const;
    // Blocks until nothing is in flight or `timeout` has passed; returns whether it went idle.
    bool WaitIdle(std::chrono::milliseconds timeout);
    unsigned ThreadCount() const { return static_cast<unsigned>(_threads.size()); }
    bool IsWorkerThread() const;

private:
    void Run();

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::condition_variable _idle;
    std::deque<Job> _jobs;
    size_t _inFlight = 0;
    bool _stopping = false;
    std::vector<std::thread> _threads;
};

namespace detail {

template <typename R>
struct WorkerOperation {
    std::coroutine_handle<> handle;
    std::atomic<bool> resolved{false};
    bool canceled = false;
    std::exception_ptr exception;
    std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
    CancellationRegistration registration;
};

template <typename F>
decltype(auto) InvokeWorker(F& fn, const CancellationToken& token) {
    if constexpr (std::is_invocable_v<F&, CancellationToken>) {
        return fn(token);
    } else {
        return fn();
    }
}

template <typename F>
using WorkerResult = std::decay_t<decltype(InvokeWorker(std::declval<F&>(), std::declval<const CancellationToken&>()))>;

template <typename R, typename F>
struct WorkerAwaiter {
    F fn;
    CancellationToken token;
    std::shared_ptr<WorkerOperation<R>> op = std::make_shared<WorkerOperation<R>>();

    bool await_ready() const noexcept { return token.IsCancellationRequested(); }

    void await_suspend(std::coroutine_handle<> h) {
        op->handle = h;
        // Fetched on the main thread: the dispatcher's first use binds the main thread.
        MainThreadDispatcher* dispatcher = &MainThreadDispatcher::Instance();
        if (token.CanBeCanceled()) {
            std::weak_ptr<WorkerOperation<R>> weak = op;
            op->registration = token.Register([weak, dispatcher] {
                auto op = weak.lock();
                if (!op || op->resolved.exchange(true)) return;
                op->canceled = true;
                dispatcher->Post([op] { op->handle.resume(); });
            });
        }
        WorkerPool::Instance().Submit([op = op, fn = std::move(fn), token = token, dispatcher]() mutable {
            if (op->resolved.load()) return; // cancelled before it started: skip the work
            std::exception_ptr error;
            std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> result{};
            try {
                if constexpr (std::is_void_v<R>) {
                    InvokeWorker(fn, token);
                } else {
                    result.emplace(InvokeWorker(fn, token));
                }
            } catch (...) {
                error = std::current_exception();
            }
            // Whoever claims the flag resumes; a result that lost to cancellation is dropped.
            if (op->resolved.exchange(true)) return;
            op->exception = error;
            op->value = std::move(result);
            dispatcher->Post([op] { op->handle.resume(); });
        });
    }

    R await_resume() {
        op->registration.Reset();
        if (op->canceled || !op->handle) throw OperationCanceled();
        if (op->exception) std::rethrow_exception(op->exception);
        if constexpr (!std::is_void_v<R>) return std::move(*op->value);
    }
};

template <typename R, typename F>
Task<R> RunOnWorkerImpl(F fn, CancellationToken token) {
    // A named local, not a temporary: g++ 12 may destroy an awaiter temporary twice.
    WorkerAwaiter<R, F> awaiter{std::move(fn), std::move(token)};
    co_return co_await awaiter;
}

} // namespace detail

// Runs `fn` on the worker pool; the task completes on the main thread with its result or its
// exception. `fn` may take a CancellationToken to poll. Cancelling the token ends the task with
// OperationCanceled in the next frame without waiting for `fn`; a function that has not started
// yet is skipped, one that is running finishes and its result is dropped.
template <typename F>
auto RunOnWorker(F fn, CancellationToken token = {}) -> Task<detail::WorkerResult<F>> {
    using R = detail::WorkerResult<F>;
    return detail::RunOnWorkerImpl<R, F>(std::move(fn), std::move(token));
}

} // namespace Quorlin::Platform
