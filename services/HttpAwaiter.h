#pragma once
// Awaiting an HTTP transfer from a coroutine. The transfer runs on its own thread (never a
// worker: a request may take its whole time-out, and the worker pool is for file work) and the
// awaiting coroutine resumes on the main thread with the response.
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Task.h"
#include "platform/net/HttpClient.h"

#include <coroutine>
#include <memory>

namespace Korvo::Game {

// Cancel through the request's HttpCancellation; the transfer then ends promptly with
// HttpErrorKind::Cancelled.
class HttpAwaiter {
public:
    explicit HttpAwaiter(Quorlin::Platform::HttpRequest request);
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    Quorlin::Platform::HttpResponse await_resume();

private:
    struct Slot {
        Quorlin::Platform::HttpResponse response;
    };
    Quorlin::Platform::HttpRequest _request;
    std::shared_ptr<Slot> _slot = std::make_shared<Slot>();
    // Owned here, not by the completion: the transfer's thread is joined on the main thread.
    std::unique_ptr<Quorlin::Platform::HttpTransfer> _transfer;
};

// Sends `request` and resumes with its response; raises Quorlin::Platform::HttpError for a
// transport failure or an HTTP error status, which is what awaiting an API request does.
Quorlin::Platform::Task<Quorlin::Platform::HttpResponse> AwaitRequest(Quorlin::Platform::HttpRequest request);

} // namespace Korvo::Game
