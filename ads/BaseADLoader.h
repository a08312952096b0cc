#pragma once
// One advertisement unit of one format for a placement. The display flow is shared (Show wraps
// a rewarded close handler so a finished video is logged); the derived loader talks to its SDK.
#include <optional>
#include <string>

#include "ads/ADPlacement.h"
#include "ads/ADType.h"
#include "ads/IADLoader.h"

namespace Korvo::Ads {

class BaseADLoader : public IADLoader {
public:
    BaseADLoader(ADPlacement placement, ADType type, std::string adUnitId, std::string sourceName, bool isMediation)
        : placement(placement), isMediation(isMediation), sourceName(std::move(sourceName)), Type(type),
          AdUnitId(std::move(adUnitId)) {}

    ADPlacement placement;
    bool isMediation;
    std::string sourceName;
    ADType Type;
    std::string AdUnitId;

    void Show(CloseHandler closeHandler) override;
    bool IsReady() const override;
    // ADManager::SendLog under "manual" (the manual placement) or "passive" (any other).
    virtual void SendLog(const std::string& label) const;
    virtual std::optional<std::string> GetPlatform() const { return std::nullopt; }
    virtual std::optional<std::string> GetIlrd() const { return std::nullopt; }

protected:
    virtual void ShowRewardedAd(CloseHandler closeHandler) = 0;
    virtual void ShowInterstitial(CloseHandler closeHandler) = 0;
    virtual bool IsRewardedAdReady() const = 0;
    virtual bool IsInterstitialReady() const = 0;

public:
    virtual void AntiRegistered() = 0;
};

} // namespace Korvo::Ads
