#include "platform/core/Waits.h"

#include "platform/core/MainThreadDispatcher.h"

#include <atomic>
#include <memory>

namespace Quorlin::Platform {
namespace {

// One pending wait. Exactly one of "due" and "cancelled" resumes the coroutine: the flag is
// claimed with an exchange, since cancellation may arrive from another thread.
struct WaitOperation {
    std::coroutine_handle<> handle;
    std::atomic<bool> resolved{false};
    bool canceled = false;
    MainThreadDispatcher::DelayedId delayed = 0;
    CancellationRegistration registration;
};

struct WaitAwaiter {
    double seconds;
    CancellationToken token;
    std::shared_ptr<WaitOperation> op = std::make_shared<WaitOperation>();

    bool await_ready() const noexcept { return token.IsCancellationRequested(); }

    void await_suspend(std::coroutine_handle<> h) {
        op->handle = h;
        auto& dispatcher = MainThreadDispatcher::Instance();
        op->delayed = dispatcher.PostAfter(seconds, [op = op] {
            if (!op->resolved.exchange(true)) op->handle.resume();
        });
        if (token.CanBeCanceled()) {
            // Weak: the registration lives in the operation, a strong capture would be a cycle.
            std::weak_ptr<WaitOperation> weak = op;
            op->registration = token.Register([weak, d = &dispatcher] {
                auto op = weak.lock();
                if (!op || op->resolved.exchange(true)) return;
                op->canceled = true;
                d->Post([op, d] {
                    d->CancelDelayed(op->delayed);
                    op->handle.resume();
                });
            });
        }
    }

    void await_resume() {
        op->registration.Reset();
        if (op->canceled || (!op->handle && token.IsCancellationRequested())) throw OperationCanceled();
    }
};

struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { MainThreadDispatcher::Instance().Post([h] { h.resume(); }); }
    void await_resume() const noexcept {}
};

} // namespace

// The awaiters are named locals, not temporaries in the co_await expression: g++ 12 may destroy
// such a temporary twice, which releases the operation's shared state one time too many.
Task<void> WaitSeconds(double seconds, CancellationToken token) {
    WaitAwaiter awaiter{seconds, std::move(token)};
    co_await awaiter;
}

Task<void> NextFrame() {
    NextFrameAwaiter awaiter;
    co_await awaiter;
}

} // namespace Quorlin::Platform
