#include "app/play/GameShutdown.h"

#include "ads/ADManager.h"
#include "content/fetch/BeatmapResourceManager.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "platform/engine/Engine.h"

namespace Quorlin::Play {

void GameShutdown::EndScenesAndServices() {
    // Scenes first: the play room's controller stops the music player in its OnDestroy, the
    // loading scene lets go of its fetchers, dialogs and toasts remove their key handlers.
    Quorlin::Platform::Engine::Instance().Shutdown();

    // Then what the services hold for this run. A transfer still running would post its result
    // to a dispatcher nobody drains any more.
    Korvo::Game::BeatmapResourceManager::Instance().Cancel();
    auto& hub = Korvo::Game::PlayRoomCenter::Instance();
    // A player without a source holds nothing: the music's voice leaves the mixer now, not in a
    // static destructor.
    if (hub.APlayer() != nullptr) hub.CreatePlayer(nullptr);
    hub.TryDestroyRoom();
    Korvo::Ads::ADManager::Instance().Reset();
    Korvo::Game::SceneHelper::Reset();
}

} // namespace Quorlin::Play
