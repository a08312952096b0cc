#pragma once
// Small pieces the fetchers share: awaiting an HTTP transfer from a coroutine, handing progress
// from the transfer thread to the main thread, and passing exceptions to the reporter.
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Task.h"
#include "platform/net/HttpClient.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace Korvo::Game {

// Progress sink of a fetch: values in [0, 1], always called on the main thread.
using FetchProgress = std::function<void(float)>;

// Performs `request` on the transfer's own thread (never a worker: a download may take its
// whole time-out, and the worker pool is for file work) and resumes the awaiting coroutine on
// the main thread with the response. Cancel through the request's HttpCancellation; the transfer
// then ends promptly with HttpErrorKind::Cancelled.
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

// A download-progress callback for HttpRequest that forwards now/total to `progress` on the
// main thread, at most once per whole percent so a fast transfer does not flood the queue.
// Empty when `progress` is empty.
Quorlin::Platform::HttpRequest::Progress ProgressOnMainThread(FetchProgress progress);

// The exception reporter with upload-if-needed: the installed ServiceHooks::handleException,
// else a log line. Transport errors and cancellations are not crashes and are only logged.
void ReportFetchException(std::exception_ptr error);
void ReportFetchException(const std::exception& error);

} // namespace Korvo::Game
