/*
 * Subscribes to push messages, reports the push token to the server and remembers which URL a
 * notification asked to open. InitAsync installs the two callbacks and then spawns the token
 * fetch, which hands a token to ReportTokenAsync as a further coroutine. The callbacks fill
 * lastOnNewIntentOpenURL and lastMessageReceivedEventArgs, and GetLastRespondedNotificationOpenUrl
 * reads them. Retry waits go through Pause, so one Stop() can end them.
 */
#include "services/DesktopPushManager.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Waits.h"
#include "services/ExceptionHelper.h"
#include "services/FirebaseHelper.h"
#include "services/HttpAwaiter.h"
#include "services/NetworkHelper.h"
#include "services/PushManager.h"
#include "services/PushOpenUrlListener.h"
#include "services/UDIDManager.h"

namespace Korvo::Game {

using Quorlin::Platform::Log;
using Quorlin::Platform::Task;
using Quorlin::Platform::Time;
using Handler = Tamber::Global::ExceptionHelper;

DesktopPushManager::DesktopPushManager() : registerFirebaseListenersTime(Time::FrameTime()) {}

void DesktopPushManager::SetClient(std::shared_ptr<PushMessagingClient> client) {
    _client = std::move(client);
}

void DesktopPushManager::SetWait(Wait wait) {
    _wait = std::move(wait);
}

void DesktopPushManager::SetTokenReported(std::function<void(bool)> reported) {
    _tokenReported = std::move(reported);
}

void DesktopPushManager::TokenReported(bool reported) {
    if (_tokenReported) _tokenReported(reported);
}

void DesktopPushManager::Reset() {
    // The client's callback goes first, so no message can refill the fields cleared below.
    if (_client) _client->SetMessageReceived({});
    PushOpenUrlHelper::SetOpenURLListener(nullptr);
    lastMessageReceivedEventArgs.reset();
    lastOnNewIntentOpenURL.reset();
    registerFirebaseListenersTime = Time::FrameTime();
}

Task<void> DesktopPushManager::Pause(double seconds) {
    // An installed _wait replaces the cancellable wait and is not given the stop token, so Stop()
    // does not reach it.
    if (_wait)
        co_await _wait(seconds);
    else
        co_await Quorlin::Platform::WaitSeconds(seconds, _stop.Token()); // OperationCanceled on Stop()
}

void DesktopPushManager::Stop() {
    _stop.Cancel();
    // A cancelled source stays cancelled; without a fresh one, later calls to Pause would end at
    // once too.
    _stop = Quorlin::Platform::CancellationTokenSource();
}

void DesktopPushManager::Init() {
    Quorlin::Platform::Spawn(InitAsync());
}

Task<void> DesktopPushManager::InitAsync() {
    try {
        FirebaseHelper::Init();
        co_await FirebaseHelper::WaitInitFinish();
        if (!FirebaseHelper::IsAvailable()) co_return;
        if (!_client) {
            Log::Tagged("DesktopPushManager", "no push-messaging client; push is off");
            co_return;
        }
        // Taken just before subscribing, because OnMessageReceived measures the launch window from
        // this moment.
        registerFirebaseListenersTime = Time::FrameTime();
        _client->SetMessageReceived([this](const std::optional<PushMessage>& m) { OnMessageReceived(m); });
        auto listener = std::make_shared<PushOpenUrlListener>();
        listener->OnOpenURLAction = [this](const std::string& url) {
            // An empty URL is ignored so that it cannot wipe out one delivered earlier.
            if (!url.empty()) lastOnNewIntentOpenURL = url;
        };
        PushOpenUrlHelper::SetOpenURLListener(std::move(listener));
        Quorlin::Platform::Spawn(TryGetAndroidReportToken());
    } catch (const std::exception& e) {
        Handler::Handle(e, Handler::UploadMode::UPLOAD_IF_NEED);
    }
}

Task<void> DesktopPushManager::TryGetAndroidReportToken() {
    int emptyCount = 0;
    int failureCount = 0;
    while (true) {
        if (UDIDManager::UDID().empty()) {
            ++emptyCount;
            // Nine waits of 3 to 27 s add up to 135 s; the tenth empty look gives up. The count is
            // not reset between token failures.
            if (emptyCount > kMaxEmptyDeviceIdChecks) {
                Log::Tagged("DesktopPushManager", "no device id after 10 looks; the token is not reported");
                TokenReported(false);
                co_return;
            }
            co_await Pause(emptyCount * 3.0);
            continue;
        }
        std::optional<std::string> token;
        try {
            // Checked in each round, since SetClient may have changed the client during a wait.
            if (!_client) {
                TokenReported(false);
                co_return;
            }
            token = co_await _client->RequestToken();
        } catch (const std::exception& e) {
            Log::Tagged("DesktopPushManager", std::string("token request failed: ") + e.what());
        }
        if (token) {
            ReportToken(token);
            co_return;
        }
        // An exception and an empty optional both count as a failure. The third one gives up,
        // after waits of 8 and 16 s.
        ++failureCount;
        if (failureCount > kMaxTokenFailures) {
            TokenReported(false);
            co_return;
        }
        // co_await is not allowed inside a catch block, so the wait comes after it. Being outside
        // the try also lets a cancelled wait leave the coroutine and not count as another failed
        // request.
        co_await Pause(failureCount * 8.0);
    }
}

void DesktopPushManager::ReportToken(const std::optional<std::string>& token) {
    if (!token || token->empty()) return;
    Quorlin::Platform::Spawn(ReportTokenAsync(*token));
}

// The token is taken by value because the coroutine keeps running after ReportToken, and the
// string it was given, are gone.
Task<void> DesktopPushManager::ReportTokenAsync(std::string token) {
    if (token.empty()) co_return;
    int retry = 0;
    while (true) {
        bool sent = false;
        try {
            // A new request, so a new signature, for every attempt.
            auto request = Korvo::Utility::NetworkHelper::POSTRequest(kTokenPath, std::nullopt,
                                                                      {{"token", token}, {"enabled", true}});
            co_await AwaitRequest(std::move(request));
            // Getting here without an exception is the whole test of success; the response body is
            // not looked at.
            sent = true;
        } catch (const std::exception& e) {
            Log::Tagged("DesktopPushManager", std::string("token report failed: ") + e.what());
        }
        if (sent) {
            TokenReported(true);
            co_return;
        }
        if (retry >= kMaxReportRetries) {
            TokenReported(false);
            co_return;
        }
        // Retry 0 gives 2000 / 1000.0 = 2 s and retry 4 gives 42 s, 110 s in all. At retry 5 the
        // check above ends it, after six attempts.
        co_await Pause((retry * 10000 + 2000) / 1000.0);
        ++retry;
    }
}

void DesktopPushManager::OnMessageReceived(const std::optional<PushMessage>& message) {
    try {
        // The first captured message is kept until Reset(); later ones are ignored even inside the
        // window.
        if (!message || lastMessageReceivedEventArgs) return;
        if (Time::FrameTime() - registerFirebaseListenersTime >= kLaunchMessageWindowSeconds) return;
        lastMessageReceivedEventArgs = message;
        // GetLastRespondedNotificationOpenUrl prefers the listener's URL, so an old one would hide
        // this message's "open_url". Both fields are settled before PushManager is called, so code
        // it runs sees the new state.
        lastOnNewIntentOpenURL.reset();
        PushManager::OnReceiveNotificationResponse("");
    } catch (const std::exception& e) {
        Handler::Handle(e, Handler::UploadMode::UPLOAD_IF_NEED);
    }
}

std::optional<std::string> DesktopPushManager::GetLastRespondedNotificationOpenUrl() const {
    // Reading does not clear anything: repeated calls give the same URL until a callback or
    // Reset() changes the fields.
    if (lastOnNewIntentOpenURL) return lastOnNewIntentOpenURL;
    if (!lastMessageReceivedEventArgs) return std::nullopt;
    const auto& data = lastMessageReceivedEventArgs->data;
    const auto it = data.find("open_url");
    if (it == data.end()) return std::nullopt;
    return it->second;
}

} // namespace Korvo::Game
