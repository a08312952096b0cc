/*
 * Forwards the application's pause, resume and quit notifications to LogManager; Ensure creates
 * the receiving instance simply by asking for it.
 */
#include "services/LogAppStatusListener.h"

#include "services/LogManager.h"

namespace Korvo::Game {

void LogAppStatusListener::Ensure() {
    (void)Instance();
}

void LogAppStatusListener::OnApplicationPause(bool paused) {
    if (paused) {
        LogManager::OnAppPause();
    } else {
        LogManager::OnAppResume();
    }
}

void LogAppStatusListener::OnApplicationQuit() {
    LogManager::FlushOnQuit();
}

} // namespace Korvo::Game
