#pragma once
// The app's own state across the run: whether this is still the first stretch in the
// foreground (cleared by the first resume) and whether the app is quitting. One node kept across
// scene changes, made by the splash. The event log hears pauses through its own listener
// (LogAppStatusListener); this object does not send them a second time.
#include "services/Singletons.h"

namespace Quorlin::App {

class AppStatusPresenter : public Korvo::Utility::SingletonMono<AppStatusPresenter> {
public:
    bool isFirstRun = true;
    bool isOnApplicationQuit = false;

    // Makes the node when it does not exist yet.
    static void Ensure();

    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
};

} // namespace Quorlin::App
