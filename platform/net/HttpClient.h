#pragma once
// HTTP client. Perform() blocks and may be called from any thread (each call has its own
// transfer handle); PerformAsync() runs one transfer on its own thread and calls back there.
// A coroutine wrapper only needs PerformAsync's callback (or Perform on a worker).
#include "platform/net/HttpRequest.h"
#include "platform/net/HttpResponse.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

namespace Quorlin::Platform {

class HttpTransfer;

class HttpClient {
public:
    static HttpResponse Perform(const HttpRequest& request);

    // `done` runs on the transfer's thread, exactly once, also after a cancellation.
    using Completion = std::function<void(HttpResponse)>;
    static std::unique_ptr<HttpTransfer> PerformAsync(HttpRequest request, Completion done);

    // Asynchronous transfers whose completion has not returned yet, and a bounded wait for none
    // to be left (true when none is): how the app's shutdown lets requests in flight finish
    // while the code awaiting them is still there. Long polls (HttpRequest::longPoll) are left
    // out unless asked for: waiting for the network to settle must not wait for them, while
    // the shutdown (after cancelling them) lets them finish too.
    static std::size_t InFlight(bool withLongPolls = false);
    static bool WaitIdle(std::chrono::milliseconds timeout, bool withLongPolls = false);
};

// Handle of an asynchronous transfer. Destroying it cancels the transfer and waits for its
// thread, so no callback outlives the handle.
class HttpTransfer {
public:
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    void Cancel();
    // Blocks until the completion callback has returned.
    void Wait();

private:
    friend class HttpClient;
    struct Key {
        explicit Key() = default;
    };
    struct Impl;

public:
    explicit HttpTransfer(Key);

private:
    std::unique_ptr<Impl> _impl;
};

} // namespace Quorlin::Platform
