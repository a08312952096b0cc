#pragma once
// The static front the screens use for advertisements.
#include <functional>

#include "ads/ADManager.h"

namespace Korvo::Ads {

class ADHelper {
public:
    static constexpr const char* kStopBGMNotification = "StopBGMIfNeeded";
    static constexpr const char* kPlayBGMNotification = "PlayBGMIfNeeded";
    static constexpr const char* kNotReadyTextKey = "ad_no_fill_retry_later";

    // Run when a rewarded placement has nothing to show (DidFinishLaunch installs the toast).
    static std::function<void()> DefaultNotReadyCallback;
    // Shows a toast of a text (the screens layer installs it; the ads layer has no toasts).
    static std::function<void(const std::string& textKey)> ShowToast;
    // Told true when an advertisement takes over the sound and false when it gives it back; the
    // sound layer connects its background music here (the notifications go out as well).
    static std::function<void(bool silence)> BGMSilenceHook;

    // Once per process, after ADConfigManager::DidFinishLaunch(): installs the not-ready toast
    // ("ad_no_fill_retry_later"), starts ADManager::Initialize() and has the manager's
    // silence requests posted as StopBGMIfNeeded / PlayBGMIfNeeded. A second call does nothing.
    static void DidFinishLaunch();
    static bool DidFinishLaunchRan();
    // Forgets the launch (tests, a new headless run).
    static void Reset();

    static bool IsReady(ADPlacement placement) { return ADManager::Instance().IsReady(placement); }
    // ADManager::TryShow with the not-ready callback defaulting to DefaultNotReadyCallback.
    static void TryShow(ADPlacement placement, ADManager::CloseHandler closeHandler,
                        ADManager::Callback displayCallback = {}, ADManager::Callback notReadyCallback = {});
};

} // namespace Korvo::Ads
