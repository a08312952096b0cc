#pragma once
// The deployment's advertisement settings: the check-id salt shared with whoever issues ad
// configurations (the game's server uses the same default and the same environment variable),
// the built-in ad units, the source's fallback units and the mediation SDK key. Each has a
// built-in value and may be replaced from the environment, so a deployment changes them without
// touching code.
#include <string>

namespace Korvo::Ads {

class AdSettings {
public:
    static constexpr const char* kSaltVariable = "QUORLIN_AD_SALT";
    static constexpr const char* kSdkKeyVariable = "QUORLIN_AD_SDK_KEY";

    // 9 characters appended to an ad unit id before hashing.
    static std::string Salt();
    // The built-in configuration's units: 16 lower-case hexadecimal digits each.
    static std::string ManualRewardedId();
    static std::string PassiveInterstitialId();
    static std::string FastRewardedId();
    static std::string FallbackManualId();
    static std::string FallbackPassiveId();
    // The key the mediation SDK is started with (86 letters, digits and "_").
    static std::string SdkKey();
};

} // namespace Korvo::Ads
