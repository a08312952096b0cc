#include "content/fetch/FetchSupport.h"

#include "platform/core/Cancellation.h"
#include "platform/core/Log.h"
#include "platform/net/HttpError.h"
#include "services/ServiceHooks.h"

#include <atomic>
#include <stdexcept>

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

HttpRequest::Progress ProgressOnMainThread(FetchProgress progress) {
    if (!progress) return {};
    auto sink = std::make_shared<FetchProgress>(std::move(progress));
    auto lastPercent = std::make_shared<std::atomic<int>>(-1);
    MainThreadDispatcher* dispatcher = &MainThreadDispatcher::Instance();
    return [sink, lastPercent, dispatcher](uint64_t now, uint64_t total) {
        if (total == 0) return;
        const double fraction = now >= total ? 1.0 : static_cast<double>(now) / static_cast<double>(total);
        const int percent = static_cast<int>(fraction * 100.0);
        if (lastPercent->exchange(percent) == percent) return;
        dispatcher->Post([sink, fraction] { (*sink)(static_cast<float>(fraction)); });
    };
}

void ReportFetchException(const std::exception& error) {
    if (dynamic_cast<const HttpError*>(&error) || dynamic_cast<const OperationCanceled*>(&error)) {
        Log::Debug(std::string("ExceptionHelper >> not reported: ") + error.what());
        return;
    }
    auto& hooks = Korvo::Utility::ServiceHooks::Current();
    if (hooks.handleException) {
        hooks.handleException(error);
    } else {
        Log::Warning(std::string("ExceptionHelper >> ") + error.what());
    }
}

void ReportFetchException(std::exception_ptr error) {
    if (!error) return;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        ReportFetchException(e);
    } catch (...) {
        ReportFetchException(std::runtime_error("unknown exception"));
    }
}

} // namespace Korvo::Game
