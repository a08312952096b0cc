/*
 * Routes the shared readiness and display calls to the derived loader's hooks by Type, and reports
 * each display through ADManager. Types other than Interstitial and RewardedVideo are never ready,
 * and showing one answers false at once.
 */
#include "ads/BaseADLoader.h"

#include "ads/ADManager.h"

namespace Korvo::Ads {

bool BaseADLoader::IsReady() const {
    switch (Type) {
    case ADType::Interstitial:
        return IsInterstitialReady();
    case ADType::RewardedVideo:
        return IsRewardedAdReady();
    default:
        return false;
    }
}

void BaseADLoader::Show(CloseHandler closeHandler) {
    if (Type == ADType::RewardedVideo && IsRewardedAdReady()) {
        // Holds a plain this, so the loader has to stay alive until the derived loader calls back.
        CloseHandler combined = [this, handler = std::move(closeHandler)](bool rewarded) {
            // Logged before the caller's handler runs: the handler may end this loader's life.
            if (rewarded) SendLog("rewarded_video_finish");
            if (handler) handler(rewarded);
        };
        ShowRewardedAd(std::move(combined));
        SendLog("rewarded_video_impression");
        return;
    }
    if (Type == ADType::Interstitial && IsInterstitialReady()) {
        ShowInterstitial(std::move(closeHandler));
        SendLog("interstitial_impression");
        return;
    }
    // Neither branch above was taken, so closeHandler has not been moved from and can still be
    // called.
    if (closeHandler) closeHandler(false);
}

void BaseADLoader::SendLog(const std::string& label) const {
    const std::string name = placement == ADPlacement::manual ? "manual" : "passive";
    const std::optional<std::string> mediation = isMediation ? std::optional<std::string>(sourceName) : std::nullopt;
    ADManager::Instance().SendLog(name, label, GetPlatform(), mediation, GetIlrd());
}

} // namespace Korvo::Ads
