/*
 * Turns the song manager's asynchronous fetch into a blocking call. Two listeners raise one flag
 * for either outcome, and they are added before the fetch starts so that an outcome reported at
 * once is not missed.
 */
#include "app/flow/CatalogueLoad.h"

#include "platform/core/MainThreadDispatcher.h"
#include "screens/SongsManager.h"
#include "services/NetworkHelper.h"

#include <chrono>
#include <thread>

namespace Quorlin::App {

bool LoadCatalogueNow(std::string& why) {
    auto& songs = Korvo::Game::SongsManager::Instance();
    auto& dispatcher = Platform::MainThreadDispatcher::Instance();
    bool done = false;
    const int ok = songs.FetchedHandler.AddListener([&] { done = true; });
    const int failed = songs.FetchFailureHandler.AddListener([&] { done = true; });
    songs.Fetch();
    // The request has its own time-out; this bound only stops a load that never reports.
    const auto limit = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(Korvo::Utility::NetworkHelper::kGetTimeoutMs + 5000);
    while (!done && std::chrono::steady_clock::now() < limit) {
        dispatcher.Drain();
        // Gives up the processor between drains, and is skipped once the last drain brought the
        // outcome.
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Removed before any return, because the listeners refer to the local flag and must not
    // outlive it.
    songs.FetchedHandler.RemoveListener(ok);
    songs.FetchFailureHandler.RemoveListener(failed);
    if (!done) {
        why = "the catalogue request did not finish";
        return false;
    }
    if (songs.HasError) {
        why = songs.lastFailure.empty() ? std::string("the catalogue could not be loaded") : songs.lastFailure;
        return false;
    }
    return true;
}

} // namespace Quorlin::App
