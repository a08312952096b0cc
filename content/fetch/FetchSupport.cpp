/*
 * Turns a transfer's byte counts into progress calls on the main thread; copies of the returned
 * callback share one sink and one last reported percentage.
 */
#include "content/fetch/FetchSupport.h"

#include <atomic>

namespace Korvo::Game {

using namespace Quorlin::Platform;

HttpRequest::Progress ProgressOnMainThread(FetchProgress progress) {
    if (!progress) return {};
    auto sink = std::make_shared<FetchProgress>(std::move(progress));
    auto lastPercent = std::make_shared<std::atomic<int>>(-1);
    MainThreadDispatcher* dispatcher = &MainThreadDispatcher::Instance();
    return [sink, lastPercent, dispatcher](uint64_t now, uint64_t total) {
        if (total == 0) return;
        const double fraction = now >= total ? 1.0 : static_cast<double>(now) / static_cast<double>(total);
        const int percent = static_cast<int>(fraction * 100.0);
        // Starting from -1 lets the first 0% through; 1 and then 2 of 300 bytes both give 0, so
        // the second is dropped.
        if (lastPercent->exchange(percent) == percent) return;
        dispatcher->Post([sink, fraction] { (*sink)(static_cast<float>(fraction)); });
    };
}

} // namespace Korvo::Game
