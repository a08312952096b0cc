#pragma once
// What a song list does once a locked song's rewarded advertisement was watched: it reports the
// unlock, keeps the song unlocked when the server confirms, and then (while the screen that asked
// is still shown) goes on with the song or shows the failure toast.
#include <functional>

#include "platform/core/Task.h"
#include "platform/engine/Component.h"
#include "screens/SongsManager.h"

namespace Korvo::Game {

class AdUnlock {
public:
    // The unlock report for `song`. A confirmation marks the song unlocked even when `screen` has
    // gone meanwhile; with `screen` still there a confirmation calls `confirmed`, anything else
    // shows "loading_fail_retry_later". Resolves to whether the server confirmed.
    static Quorlin::Platform::Task<bool> Report(AudioModelRef song,
                                                Quorlin::Platform::ComponentRef<Quorlin::Platform::Component> screen,
                                                std::function<void()> confirmed);
};

} // namespace Korvo::Game
