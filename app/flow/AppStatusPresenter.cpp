/*
 * Keeps the run's two status flags current from the pause and quit callbacks; nothing here sets
 * isFirstRun again once it is cleared.
 */
#include "app/flow/AppStatusPresenter.h"

#include "platform/core/Log.h"

namespace Quorlin::App {

void AppStatusPresenter::Ensure() {
    (void)Instance();
}

void AppStatusPresenter::OnApplicationPause(bool paused) {
    Platform::Log::Tagged("AppStatusPresenter", paused ? "paused" : "resumed");
    if (!paused) isFirstRun = false;
}

void AppStatusPresenter::OnApplicationQuit() {
    isOnApplicationQuit = true;
}

} // namespace Quorlin::App
