#pragma once
// Registration with the push-messaging client, the push token's report to the game server, and
// the open URL of the notification that launched or re-opened the game.
//
// Init() waits for the services' shared start-up check, subscribes to received messages,
// registers the open-URL listener and starts the token fetch: up to 10 looks for the device id
// (waits of 3, 6, ... 27 s while it is empty) and 3 token requests (waits of 8, then 16 s), then
// POST "/common/push/token" {"token", "enabled": true} with up to 5 retries (waits of 2, 12, 22,
// 32, 42 s). Nothing about the token is kept on the device. Main thread only.
#include "platform/core/Cancellation.h"
#include "platform/core/Task.h"
#include "services/PushMessagingClient.h"
#include "services/Singletons.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Korvo::Game {

class DesktopPushManager : public Korvo::Utility::Singleton<DesktopPushManager> {
public:
    static constexpr const char* kTokenPath = "/common/push/token";
    static constexpr int kMaxEmptyDeviceIdChecks = 9;
    static constexpr int kMaxTokenFailures = 2;
    static constexpr int kMaxReportRetries = 5;
    // A message this soon after registration is the one the game was opened with.
    static constexpr float kLaunchMessageWindowSeconds = 0.3f;

    DesktopPushManager();

    std::optional<PushMessage> lastMessageReceivedEventArgs;
    std::optional<std::string> lastOnNewIntentOpenURL;
    float registerFirebaseListenersTime = 0.0f;

    // Starts the registration and returns.
    void Init();
    // The registration itself (Init spawns it).
    Quorlin::Platform::Task<void> InitAsync();
    // The URL the Java-side listener delivered, else the captured message's "open_url".
    std::optional<std::string> GetLastRespondedNotificationOpenUrl() const;
    // Starts the report of a non-empty token and returns.
    void ReportToken(const std::optional<std::string>& token);
    Quorlin::Platform::Task<void> ReportTokenAsync(std::string token);
    Quorlin::Platform::Task<void> TryGetAndroidReportToken();
    void OnMessageReceived(const std::optional<PushMessage>& message);

    // Where messages and tokens come from; none installed means push is off.
    void SetClient(std::shared_ptr<PushMessagingClient> client);
    // The retry waits, in seconds (default: the frame clock). Tests record them.
    using Wait = std::function<Quorlin::Platform::Task<void>(double seconds)>;
    void SetWait(Wait wait);
    // Told once the token's report has ended: true when the server took it, false when the
    // fetch or the report gave up. The push client polls for messages after it.
    void SetTokenReported(std::function<void(bool reported)> reported);
    // Forgets everything but the client and the wait (tests).
    void Reset();
    // Ends the fetch's and the report's waits at once (the game is ending): a coroutine left
    // waiting would outlive the run.
    void Stop();

private:
    Quorlin::Platform::Task<void> Pause(double seconds);

    void TokenReported(bool reported);

    std::shared_ptr<PushMessagingClient> _client;
    Wait _wait;
    std::function<void(bool)> _tokenReported;
    Quorlin::Platform::CancellationTokenSource _stop;
};

} // namespace Korvo::Game
