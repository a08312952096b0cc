/*
 * Keeps one process-wide handler for exceptions that no awaiter will see, and tells cancellations
 * from other failures. A detached coroutine's final suspension and Spawn pass their exception to
 * ReportUnobserved, which gives it to the installed handler or else writes it to the log.
 */
#include "platform/core/Task.h"

#include "platform/core/Cancellation.h"
#include "platform/core/Log.h"

#include <mutex>
#include <string>

namespace Quorlin::Platform {
namespace {

std::mutex& HandlerMutex() {
    static std::mutex m;
    return m;
}

UnobservedExceptionHandler& Handler() {
    static UnobservedExceptionHandler handler;
    return handler;
}

std::string Describe(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& ex) {
        return ex.what();
    } catch (...) {
        return "unknown exception";
    }
}

} // namespace

UnobservedExceptionHandler SetUnobservedExceptionHandler(UnobservedExceptionHandler handler) {
    std::lock_guard lock(HandlerMutex());
    UnobservedExceptionHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

namespace detail {

void ReportUnobserved(std::exception_ptr e) {
    UnobservedExceptionHandler handler;
    {
        // Copied under the lock but called after it is released, so a handler may itself call
        // SetUnobservedExceptionHandler without deadlocking on this non-recursive mutex.
        std::lock_guard lock(HandlerMutex());
        handler = Handler();
    }
    if (handler) {
        handler(e);
        return;
    }
    Log::Error("Task >> unobserved exception: " + Describe(e));
}

bool IsOperationCanceled(const std::exception_ptr& e) {
    // A task that succeeded has no exception, and rethrowing a null pointer is undefined.
    if (!e) return false;
    try {
        std::rethrow_exception(e);
    } catch (const OperationCanceled&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace detail
} // namespace Quorlin::Platform
