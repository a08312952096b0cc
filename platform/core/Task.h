#pragma once
// Asynchronous tasks as C++20 coroutines: a function returning Task<T> may co_await other tasks,
// WaitSeconds/NextFrame (Waits.h) and RunOnWorker (WorkerPool.h), and co_return its result.
//
// Start: eager. Calling the coroutine runs its body at once, on the calling thread, up to its
// first suspension; the Task that comes back is a handle on the rest. Start tasks on the main
// thread: every awaitable of the platform resumes its awaiter through the main-thread
// dispatcher, so a task started there never runs game code anywhere else.
//
// Ownership: a Task that goes out of scope before its coroutine has finished does not cancel it;
// the coroutine runs on and frees itself at the end (use a CancellationToken to stop it).
// Spawn(task) says the same thing explicitly for fire-and-forget calls from synchronous code,
// and reports an exception nobody will observe to the unobserved-exception handler.
//
// Failures travel to the awaiter: an exception leaving the body is rethrown by co_await and by
// Result(). A Task can be awaited by one coroutine at a time.
#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace Quorlin::Platform {

template <typename T = void>
class Task;

// Receives exceptions of detached tasks (Spawn, or a Task dropped unfinished). Default: an error
// line in the log. Returns the previous handler.
using UnobservedExceptionHandler = std::function<void(std::exception_ptr)>;
UnobservedExceptionHandler SetUnobservedExceptionHandler(UnobservedExceptionHandler handler);

namespace detail {

void ReportUnobserved(std::exception_ptr e);

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr exception;
    bool done = false;
    bool detached = false;

    std::suspend_never initial_suspend() noexcept { return {}; }

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
            PromiseBase& p = h.promise();
            p.done = true;
            if (p.detached) {
                std::exception_ptr e = p.exception;
                h.destroy();
                if (e) ReportUnobserved(e);
                return std::noop_coroutine();
            }
            if (p.continuation) return p.continuation;
            return std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { exception = std::current_exception(); }
};

template <typename T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <typename U = T>
        requires std::is_convertible_v<U&&, T>
    void return_value(U&& v) {
        value.emplace(std::forward<U>(v));
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
};

} // namespace detail

template <typename T>
class Task {
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : _h(h) {}
    Task(Task&& other) noexcept : _h(std::exchange(other._h, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Release();
            _h = std::exchange(other._h, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Release(); }

    bool Valid() const { return static_cast<bool>(_h); }
    bool IsDone() const { return _h && _h.promise().done; }
    bool IsFaulted() const { return IsDone() && _h.promise().exception != nullptr; }
    // True when the task ended with OperationCanceled.
    bool IsCanceled() const;
    // The exception the task ended with (null while running or on success).
    std::exception_ptr Exception() const { return IsDone() ? _h.promise().exception : nullptr; }

    // The result of a finished task; rethrows its exception. Throws std::logic_error while it runs.
    decltype(auto) Result() {
        CheckDone();
        if (_h.promise().exception) std::rethrow_exception(_h.promise().exception);
        if constexpr (!std::is_void_v<T>) return static_cast<T&>(*_h.promise().value);
    }

    // Gives the coroutine up: it runs to its end on its own. See Spawn.
    void Detach() { Release(); }

    struct Awaiter {
        Handle h;
        bool await_ready() const noexcept { return !h || h.promise().done; }
        void await_suspend(std::coroutine_handle<> awaiting) {
            if (h.promise().continuation) throw std::logic_error("Task is already awaited by another coroutine");
            h.promise().continuation = awaiting;
        }
        T await_resume() {
            if (!h) throw std::logic_error("Task has no coroutine");
            if (h.promise().exception) std::rethrow_exception(h.promise().exception);
            if constexpr (!std::is_void_v<T>) return std::move(*h.promise().value);
        }
    };
    Awaiter operator co_await() && noexcept { return Awaiter{_h}; }
    Awaiter operator co_await() & noexcept { return Awaiter{_h}; }

private:
    void CheckDone() const {
        if (!_h) throw std::logic_error("Task has no coroutine");
        if (!_h.promise().done) throw std::logic_error("Task has not finished");
    }
    void Release() {
        if (!_h) return;
        auto& p = _h.promise();
        if (p.done) {
            _h.destroy();
        } else {
            p.detached = true;
        }
        _h = {};
    }

    Handle _h;
};

namespace detail {
bool IsOperationCanceled(const std::exception_ptr& e);

template <typename T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
} // namespace detail

template <typename T>
bool Task<T>::IsCanceled() const {
    return IsDone() && detail::IsOperationCanceled(_h.promise().exception);
}

// Fire and forget: the task runs to its end on its own. An exception it ends with goes to the
// unobserved-exception handler (also when it had already ended before this call).
template <typename T>
void Spawn(Task<T>&& task) {
    if (task.IsDone()) {
        if (auto e = task.Exception()) detail::ReportUnobserved(e);
        return; // the moved-from task frees the finished coroutine
    }
    task.Detach();
}

template <typename T>
Task<T> FromResult(T value) {
    co_return value;
}

inline Task<void> CompletedTask() { co_return; }

} // namespace Quorlin::Platform
