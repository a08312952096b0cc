/*
 * Passes the open URL of the last answered notification to the perform listener. Each trigger ends
 * in HandleOpenUrl, which asks DesktopPushManager for the current URL, drops one without the local
 * prefix, and compares the rest with the last one handled. That memory, the listener and the two
 * once-only flags sit in a single process-wide State, with no lock.
 */
#include "services/PushManager.h"

#include "platform/core/Log.h"
#include "services/DesktopPushManager.h"
#include "services/ExceptionHelper.h"
#include "services/FirebaseHelper.h"
#include "services/LogEvent.h"
#include "services/LogReaper.h"
#include "services/Tracker.h"

namespace Korvo::Game {
namespace {

using Handler = Tamber::Global::ExceptionHelper;

struct State {
    bool inited = false;
    bool performFlag = false;
    std::optional<std::string> lastSendedOpenURL;
    std::shared_ptr<IPushPerformListener> pushPerformListeners;
};

State& S() {
    static State s;
    return s;
}

} // namespace

void PushManager::Init() {
    try {
        if (S().inited) return;
        // Set ahead of the call, so a registration that raises is not tried again by a later Init,
        // and IsInited still answers true.
        S().inited = true;
        DesktopPushManager::Instance().Init();
    } catch (const std::exception& e) {
        Handler::Handle(e, Handler::UploadMode::UPLOAD_IF_NEED);
    }
}

bool PushManager::IsInited() {
    return S().inited;
}

std::optional<std::string> PushManager::GetLastPushOpenUrl() {
    try {
        return DesktopPushManager::Instance().GetLastRespondedNotificationOpenUrl();
    } catch (const std::exception& e) {
        Handler::Handle(e, Handler::UploadMode::UPLOAD_IF_NEED);
        return std::nullopt;
    }
}

void PushManager::OnReceiveNotificationResponse(const std::string&) {
    HandleOpenUrl(false);
}

void PushManager::RequestPerformIfNeed() {
    if (S().performFlag) return;
    S().performFlag = true;
    HandleOpenUrl(true);
}

void PushManager::SetPushPerformListener(std::shared_ptr<IPushPerformListener> listener) {
    S().pushPerformListeners = std::move(listener);
}

void PushManager::Start() {
    HandleOpenUrl(false);
}

void PushManager::OnApplicationForeground() {
    HandleOpenUrl(false);
}

void PushManager::Reset() {
    const bool inited = S().inited;
    // Everything but inited goes back to its start, so RequestPerformIfNeed works once more while
    // Init stays spent.
    S() = State{};
    S().inited = inited;
}

void PushManager::HandleOpenUrl(bool force) {
    try {
        const auto url = GetLastPushOpenUrl();
        if (!url || url->empty() || url->rfind(kLocalPrefix, 0) != 0) return;
        auto& s = S();
        if (url == s.lastSendedOpenURL && !force) return;
        // A forced repeat of a known URL skips the log and goes straight to the listener.
        if (url != s.lastSendedOpenURL) {
            LogEvent logEvent;
            logEvent.isActive = false;
            logEvent.event = "push";
            logEvent.label = "perform";
            logEvent.openURL = *url;
            Tracker::ServerLog(logEvent);
            LogReaper::Instance().Report();
        }
        // Recorded even when no listener is set yet: plain triggers then treat the link as seen,
        // and the forced call can still deliver it. Being set before the dispatch, it also stops a
        // listener that calls Start from looping on the same URL.
        s.lastSendedOpenURL = url;
        // A copy: the listener may replace itself.
        if (const auto listener = s.pushPerformListeners) listener->OnReceiveNotificationResponse(*url);
    } catch (const std::exception& e) {
        Handler::Handle(e, Handler::UploadMode::UPLOAD_IF_NEED);
    }
}

} // namespace Korvo::Game
