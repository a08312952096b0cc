#pragma once
// Carries the engine's app notifications to the event log: going to the background uploads what
// is queued, quitting makes the last bounded attempt. One node kept across scene changes.
#include "services/Singletons.h"

namespace Korvo::Game {

class LogAppStatusListener : public Korvo::Utility::SingletonMono<LogAppStatusListener> {
public:
    // Makes the node when it does not exist yet.
    static void Ensure();

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
};

} // namespace Korvo::Game
