#pragma once
// One advertisement unit of a placement. The mediation loaders derive from it; so does the
// headless runner's simulated inventory, which is how a run without a network can still be
// offered an advertisement.
#include <functional>

#include "ads/ADPlacement.h"

namespace Korvo::Ads {

class BaseADLoader {
public:
    // Called once when the advertisement ends: for a rewarded video whether the reward was
    // earned, for an interstitial whether it closed normally, false when it could not be shown.
    using CloseHandler = std::function<void(bool)>;

    virtual ~BaseADLoader() = default;
    virtual bool IsReady() const = 0;
    virtual void Show(CloseHandler closeHandler) = 0;
};

} // namespace Korvo::Ads
