#pragma once
// The static front the screens use for advertisements.
#include <functional>

#include "ads/ADManager.h"

namespace Korvo::Ads {

class ADHelper {
public:
    // Run when a rewarded placement has nothing to show (the launch flow installs a toast).
    static std::function<void()> DefaultNotReadyCallback;

    static bool IsReady(ADPlacement placement) { return ADManager::Instance().IsReady(placement); }
    // ADManager::TryShow with the not-ready callback defaulting to DefaultNotReadyCallback.
    static void TryShow(ADPlacement placement, ADManager::CloseHandler closeHandler,
                        ADManager::Callback displayCallback = {}, ADManager::Callback notReadyCallback = {});
};

} // namespace Korvo::Ads
