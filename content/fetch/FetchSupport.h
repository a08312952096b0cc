#pragma once
// Small pieces the fetchers share: awaiting an HTTP transfer from a coroutine (services/HttpAwaiter)
// and handing progress from the transfer thread to the main thread.
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Task.h"
#include "platform/net/HttpClient.h"
#include "services/HttpAwaiter.h"

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace Korvo::Game {

// Progress sink of a fetch: values in [0, 1], always called on the main thread.
using FetchProgress = std::function<void(float)>;

// A download-progress callback for HttpRequest that forwards now/total to `progress` on the
// main thread, at most once per whole percent so a fast transfer does not flood the queue.
// Empty when `progress` is empty.
Quorlin::Platform::HttpRequest::Progress ProgressOnMainThread(FetchProgress progress);

} // namespace Korvo::Game
