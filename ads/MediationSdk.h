#pragma once
// The ad-mediation SDK as the loaders see it: a key, a user id, one initialisation, per-unit
// load / ready / show for rewarded and interstitial units, and process-wide callbacks for both
// formats. Which implementation serves is installed at start-up (the house-ad network on the
// desktop; tests install their own). Main thread only: callbacks arrive on the main thread.
#include <memory>
#include <optional>
#include <string>

#include "ads/MediationEvent.h"

namespace Korvo::Ads {

// What the SDK tells about one advertisement.
struct MediationAdInfo {
    std::optional<std::string> adUnitIdentifier;
    std::optional<std::string> networkName;
    std::optional<std::string> networkPlacement;
    std::optional<std::string> placement;
    std::optional<std::string> creativeIdentifier;
    double revenue = 0;
};

struct MediationErrorInfo {
    int code = -1;
    std::string message;
};

struct MediationReward {
    std::string label;
    int amount = 0;
};

struct MediationSdkConfiguration {
    bool consentRequired = false;
};

// Error codes the SDK reports, with the names the event log uses.
struct MediationErrorCode {
    static constexpr int Unspecified = -1;
    static constexpr int NoFill = 204;
    static constexpr int AdLoadFailed = -5001;
    static constexpr int AdDisplayFailed = -4205;
    static constexpr int NetworkError = -1000;
    static constexpr int NetworkTimeout = -1001;
    static constexpr int NoNetwork = -1009;
    static constexpr int FullscreenAdAlreadyShowing = -23;
    static constexpr int FullscreenAdNotReady = -24;
    static constexpr int NoActivity = -5601;
    static constexpr int DontKeepActivitiesEnabled = -5602;
    // The name of a known code, else its decimal value.
    static std::string Name(int code);
};

// The callbacks of one format.
struct MediationFormatEvents {
    MediationEvent<const std::string&, const MediationAdInfo&> OnAdLoadedEvent;
    MediationEvent<const std::string&, const MediationErrorInfo&> OnAdLoadFailedEvent;
    MediationEvent<const std::string&, const MediationAdInfo&> OnAdDisplayedEvent;
    MediationEvent<const std::string&, const MediationErrorInfo&, const MediationAdInfo&> OnAdDisplayFailedEvent;
    MediationEvent<const std::string&, const MediationAdInfo&> OnAdClickedEvent;
    MediationEvent<const std::string&, const MediationAdInfo&> OnAdHiddenEvent;
    MediationEvent<const std::string&, const MediationAdInfo&> OnAdRevenuePaidEvent;
    // Rewarded units only.
    MediationEvent<const std::string&, const MediationReward&, const MediationAdInfo&> OnAdReceivedRewardEvent;
};

class MediationSdk {
public:
    virtual ~MediationSdk() = default;

    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    // Reports through OnSdkInitializedEvent when done.
    virtual void InitializeSdk() = 0;

    virtual void LoadRewardedAd(const std::string& adUnitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& adUnitId) const = 0;
    virtual void ShowRewardedAd(const std::string& adUnitId) = 0;
    virtual void LoadInterstitial(const std::string& adUnitId) = 0;
    virtual bool IsInterstitialReady(const std::string& adUnitId) const = 0;
    virtual void ShowInterstitial(const std::string& adUnitId) = 0;

    MediationEvent<const MediationSdkConfiguration&> OnSdkInitializedEvent;
    MediationFormatEvents Rewarded;
    MediationFormatEvents Interstitial;

    // The SDK in use; null until one is installed (then nothing initialises and no unit loads).
    static MediationSdk* Current();
    static void Install(std::shared_ptr<MediationSdk> sdk);
};

} // namespace Korvo::Ads
