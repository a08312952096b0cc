#pragma once
// A loader over the mediation SDK: keeps its unit loaded (again at once after every display or
// display failure, with back-off 2, 4 … 64 s on the frame clock after a load failure), shows
// it, and logs loading, display and revenue data. Every loader hears every SDK callback of its
// format and acts only on its own unit id.
//
// A display's close handler is called at most once: it is taken out before it runs, so a late
// or repeated "hidden" (or a display failure after the close) finds none and does nothing.
#include <cstdint>
#include <optional>
#include <string>

#include "ads/BaseADLoader.h"
#include "ads/MediationSdk.h"
#include "platform/core/MainThreadDispatcher.h"

namespace Korvo::Ads {

class MaxADLoader : public BaseADLoader {
public:
    MaxADLoader(ADPlacement placement, ADType type, std::string adUnitId);
    ~MaxADLoader() override;
    MaxADLoader(const MaxADLoader&) = delete;
    MaxADLoader& operator=(const MaxADLoader&) = delete;

    CloseHandler closeHandler;
    bool isRewardedAdReceivedReward = false;
    std::optional<std::string> netWorkName;
    std::optional<MediationAdInfo> currentAdInfo;
    int64_t startInitTime = 0;
    int32_t rewardedAdRetryAttempt = 0;
    int32_t interstitialsRetryAttempt = 0;

    std::optional<std::string> GetPlatform() const override { return netWorkName; }
    std::optional<std::string> GetIlrd() const override;
    void AntiRegistered() override;

    // Seconds before the next load after the n-th consecutive failure: 2^min(6, n).
    static double RetryDelaySeconds(int32_t attempt);
    // "rewarded_video_error_max_no_fill", else "rewarded_video_error_max_" + the code's name.
    static std::string LoadErrorLabel(int code);
    // "rewarded_video_error_" + network + "_no_fill" or "_" + the code's name.
    static std::string DisplayErrorLabel(const std::optional<std::string>& networkName, int code);

protected:
    void ShowRewardedAd(CloseHandler closeHandler) override;
    void ShowInterstitial(CloseHandler closeHandler) override;
    bool IsRewardedAdReady() const override;
    bool IsInterstitialReady() const override;

private:
    using Token = uint64_t;
    MediationFormatEvents* Events() const;
    void Subscribe();
    void Load();
    void RetryLater();
    bool Mine(const std::string& adUnitId) const { return adUnitId == AdUnitId; }
    void OnLoaded(const MediationAdInfo& info);
    void OnLoadFailed(const MediationErrorInfo& error);
    void OnDisplayFailed(const MediationErrorInfo& error, const MediationAdInfo& info);
    void OnHidden(const MediationAdInfo& info);
    void Close(bool result);

    MediationSdk* _sdk = nullptr;
    Token _tokens[8] = {};
    bool _subscribed = false;
    std::optional<Quorlin::Platform::MainThreadDispatcher::DelayedId> _retry;
};

} // namespace Korvo::Ads
