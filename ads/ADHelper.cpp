/*
 * Connects ADManager to the screens and the sound layer through replaceable static callbacks.
 * Launch installs them and then starts the manager.
 */
#include "ads/ADHelper.h"

#include "platform/core/NotificationHub.h"

namespace Korvo::Ads {

std::function<void()> ADHelper::DefaultNotReadyCallback;
std::function<void(const std::string&)> ADHelper::ShowToast;
std::function<void(bool)> ADHelper::BGMSilenceHook;

namespace {
bool launched = false;
} // namespace

void ADHelper::DidFinishLaunch() {
    if (launched) return;
    launched = true;
    DefaultNotReadyCallback = [] {
        // ShowToast is looked up when the callback runs, so the screens layer may install it after
        // launch.
        if (ShowToast) ShowToast(kNotReadyTextKey);
    };
    auto& manager = ADManager::Instance();
    // Set before Initialize() so that the listener is in place before any loader exists.
    manager.BGMNeedSilenceListener = [](bool needSilence) {
        Quorlin::Platform::NotificationHub::Default().Post(needSilence ? kStopBGMNotification : kPlayBGMNotification);
        if (BGMSilenceHook) BGMSilenceHook(needSilence);
    };
    manager.Initialize();
}

bool ADHelper::DidFinishLaunchRan() {
    return launched;
}

// ShowToast and BGMSilenceHook are kept. ADManager has its own Reset, without which its
// Initialize() does nothing the second time.
void ADHelper::Reset() {
    launched = false;
    DefaultNotReadyCallback = nullptr;
}

void ADHelper::TryShow(ADPlacement placement, ADManager::CloseHandler closeHandler, ADManager::Callback displayCallback,
                       ADManager::Callback notReadyCallback) {
    ADManager::Instance().TryShow(placement, std::move(closeHandler), std::move(displayCallback),
                                  notReadyCallback ? std::move(notReadyCallback) : DefaultNotReadyCallback);
}

} // namespace Korvo::Ads
