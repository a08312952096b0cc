#include "services/HttpAwaiter.h"

#include "platform/net/HttpError.h"

namespace Korvo::Game {

using namespace Quorlin::Platform;

HttpAwaiter::HttpAwaiter(HttpRequest request) : _request(std::move(request)) {}

void HttpAwaiter::await_suspend(std::coroutine_handle<> handle) {
    // Fetched here, on the main thread, so the transfer thread cannot become the main thread.
    MainThreadDispatcher* dispatcher = &MainThreadDispatcher::Instance();
    std::shared_ptr<Slot> slot = _slot;
    _transfer = HttpClient::PerformAsync(std::move(_request), [slot, dispatcher, handle](HttpResponse response) {
        slot->response = std::move(response);
        dispatcher->Post([handle] { handle.resume(); });
    });
}

HttpResponse HttpAwaiter::await_resume() {
    // The completion has posted the resume and is returning; joining is brief.
    if (_transfer) _transfer->Wait();
    _transfer.reset();
    return std::move(_slot->response);
}

Task<HttpResponse> AwaitRequest(HttpRequest request) {
    HttpResponse response = co_await HttpAwaiter(std::move(request));
    HttpError::ThrowIfFailed(response);
    co_return response;
}

} // namespace Korvo::Game
