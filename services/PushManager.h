#pragma once
// The game's front of push messaging: starts the registration, answers the open URL of the
// notification that opened the game, logs each new "local:" open URL once ("push"/"perform")
// and hands it to the one perform listener. The handling runs when the scene front starts, when
// the app returns to the foreground and when the launch message arrives; only
// RequestPerformIfNeed forces a repeat. Main thread only.
#include "services/PushPerformListener.h"

#include <memory>
#include <optional>
#include <string>

namespace Korvo::Game {

class PushManager {
public:
    static constexpr const char* kLocalPrefix = "local:";

    // DesktopPushManager::Init(); errors go to the exception handler.
    static void Init();
    static bool IsInited();
    // The open URL to act on; errors are reported and give nothing.
    static std::optional<std::string> GetLastPushOpenUrl();
    // The argument is not used: the current open URL is handled, without forcing.
    static void OnReceiveNotificationResponse(const std::string& message);
    // Once per process: the current open URL, dispatched again even when already seen.
    static void RequestPerformIfNeed();
    static void SetPushPerformListener(std::shared_ptr<IPushPerformListener> listener);
    // The scene front started / the app came back to the foreground.
    static void Start();
    static void OnApplicationForeground();

    // Forgets the listener and what was sent (tests).
    static void Reset();

private:
    static void HandleOpenUrl(bool force);
};

} // namespace Korvo::Game
