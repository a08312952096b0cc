/*
 * Tracks whether the app is paused and passes its start and each return to the front on to
 * PushManager.
 */
#include "screens/push/PushSceneFront.h"

#include "services/PushManager.h"

namespace Korvo::Game {
namespace {
bool& Front() {
    static bool front = true;
    return front;
}
} // namespace

bool PushSceneFront::InFront() {
    return Front();
}

void PushSceneFront::Start() {
    GetNode()->SetName("PushManager");
    PushManager::Start();
}

void PushSceneFront::OnApplicationPause(bool paused) {
    // Updated first, so InFront already answers true during the foreground call.
    Front() = !paused;
    if (!paused) PushManager::OnApplicationForeground();
}

} // namespace Korvo::Game
