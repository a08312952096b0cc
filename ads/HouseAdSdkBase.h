#pragma once
// What the two house-ad SDKs (served in process, or by quorlin-server) have in common: the key
// and user id they are given, an initialisation that reports in the next frame, both formats'
// load / ready / show handed to one per-unit implementation, work posted to a later frame that
// is dropped once the SDK is gone, and the full-screen card of the display under way.
//
// Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "ads/MediationSdk.h"
#include "platform/engine/Component.h"

namespace Korvo::Ads {

class HouseAdOverlay;

class HouseAdSdkBase : public MediationSdk {
public:
    static constexpr const char* kNetworkName = "house";

    ~HouseAdSdkBase() override;

    void SetSdkKey(const std::string& key) override { _sdkKey = key; }
    void SetUserId(const std::string& userId) override { _userId = userId; }
    void InitializeSdk() override;

    void LoadRewardedAd(const std::string& adUnitId) override { Load(adUnitId, true); }
    bool IsRewardedAdReady(const std::string& adUnitId) const override { return IsReady(adUnitId); }
    void ShowRewardedAd(const std::string& adUnitId) override { Show(adUnitId, true); }
    void LoadInterstitial(const std::string& adUnitId) override { Load(adUnitId, false); }
    bool IsInterstitialReady(const std::string& adUnitId) const override { return IsReady(adUnitId); }
    void ShowInterstitial(const std::string& adUnitId) override { Show(adUnitId, false); }

    const std::string& UserId() const { return _userId; }
    const std::string& SdkKey() const { return _sdkKey; }

protected:
    virtual void Load(const std::string& adUnitId, bool rewarded) = 0;
    virtual bool IsReady(const std::string& adUnitId) const = 0;
    virtual void Show(const std::string& adUnitId, bool rewarded) = 0;

    MediationFormatEvents& Events(bool rewarded) { return rewarded ? Rewarded : Interstitial; }
    // Runs `work` on the main thread `seconds` from now (frame clock), unless the SDK is gone.
    void Later(double seconds, std::function<void()> work);
    void DismissOverlay();

    std::string _sdkKey;
    std::string _userId;
    // False once the SDK is destroyed; what a later frame or a reply runs checks it first.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    Quorlin::Platform::ComponentRef<HouseAdOverlay> _overlay;
};

} // namespace Korvo::Ads
