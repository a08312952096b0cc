#pragma once
// What the ad manager asks of a loader, and what a platform tells of itself.
#include <functional>

namespace Korvo::Ads {

class IADLoader {
public:
    // Called once when the advertisement ends: for a rewarded video whether the reward was
    // earned, for an interstitial whether it closed normally, false when it could not be shown.
    using CloseHandler = std::function<void(bool)>;

    virtual ~IADLoader() = default;
    virtual void Show(CloseHandler closeHandler) = 0;
    virtual bool IsReady() const = 0;
};

class IAdPlatform {
public:
    virtual ~IAdPlatform() = default;
    virtual bool isInitialized() const = 0;
    virtual void SetDebugMode(bool debug) = 0;
};

} // namespace Korvo::Ads
