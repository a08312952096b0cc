#include "app/play/GameShutdown.h"

#include <chrono>
#include <functional>
#include <vector>

#include "ads/ADHelper.h"
#include "ads/ADManager.h"
#include "ads/MediationSdk.h"
#include "content/fetch/BeatmapResourceManager.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/WorkerPool.h"
#include "platform/engine/Engine.h"
#include "platform/net/HttpClient.h"

namespace Quorlin::Play {

namespace {

namespace P = Quorlin::Platform;

// Rounds of letting work in flight finish; each round can only start more of the same kind (a
// continuation that awaits the next file job or the next request of a sequence, such as the
// start-up's device id, time and configuration), so a few are plenty.
constexpr int kSettleRounds = 16;
constexpr std::chrono::milliseconds kWorkerWait{5000};

// A load or a request that was under way when the run ended is a coroutine waiting for a worker
// job, a transfer, or the continuation either posted. Left alone, its frame is never resumed nor freed, and a worker
// may still be writing a file as main() returns. So the jobs are waited for (bounded) and the
// posted continuations run: they find their scene gone and finish; whatever they make (a
// failure dialog, a scene change) is ended with the next round's scenes.
std::vector<std::function<void()>>& ServiceStops() {
    static std::vector<std::function<void()>> stops;
    return stops;
}

void SettleWorkInFlight() {
    auto& dispatcher = P::MainThreadDispatcher::Instance();
    auto& workers = P::WorkerPool::Instance();
    for (int round = 0; round < kSettleRounds; ++round) {
        if (workers.InFlight() > 0) workers.WaitIdle(kWorkerWait);
        if (P::HttpClient::InFlight(true) > 0) P::HttpClient::WaitIdle(kWorkerWait, true);
        if (dispatcher.PendingCount() == 0 && workers.InFlight() == 0 && P::HttpClient::InFlight(true) == 0) break;
        dispatcher.Drain();
        P::Engine::Instance().Shutdown();
    }
}

} // namespace

void GameShutdown::AddServiceStop(std::function<void()> stop) {
    ServiceStops().push_back(std::move(stop));
}

void GameShutdown::EndScenesAndServices() {
    // Scenes first: the play room's controller stops the music player in its OnDestroy, the
    // loading scene lets go of its fetchers, dialogs and toasts remove their key handlers.
    P::Engine::Instance().Shutdown();

    // Then what the services hold for this run: transfers are cancelled, and work already in
    // flight is let finish while the services it reports to are still there.
    Korvo::Game::BeatmapResourceManager::Instance().Cancel();
    for (const auto& stop : ServiceStops())
        if (stop) stop();
    SettleWorkInFlight();
    auto& hub = Korvo::Game::PlayRoomCenter::Instance();
    // A player without a source holds nothing: the music's voice leaves the mixer now, not in a
    // static destructor.
    if (hub.APlayer() != nullptr) hub.CreatePlayer(nullptr);
    hub.TryDestroyRoom();
    Korvo::Ads::ADManager::Instance().Reset();
    Korvo::Ads::ADHelper::Reset();
    Korvo::Ads::MediationSdk::Install(nullptr);
    Korvo::Game::SceneHelper::Reset();
}

} // namespace Quorlin::Play
