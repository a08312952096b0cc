/*
 * Returns the deployment's ad values. Only the salt and the SDK key consult the environment, anew
 * on each call; the unit ids are fixed strings.
 */
#include "ads/AdSettings.h"

#include <cstdlib>

namespace Korvo::Ads {
namespace {

std::string FromEnvironment(const char* variable, const char* builtIn) {
    const char* value = std::getenv(variable);
    // A variable set to an empty string counts as unset. The value is copied at once, since a
    // later change of the environment may overwrite getenv's memory.
    return value != nullptr && *value != '\0' ? std::string(value) : std::string(builtIn);
}

} // namespace

std::string AdSettings::Salt() {
    return FromEnvironment(kSaltVariable, "qrln7Ad5s");
}

std::string AdSettings::ManualRewardedId() {
    return "3f9a1c7e52b84d06";
}

std::string AdSettings::PassiveInterstitialId() {
    return "8c2e4b91d7a3f650";
}

std::string AdSettings::FastRewardedId() {
    return "b47d09e6a1c3852f";
}

std::string AdSettings::FallbackManualId() {
    return "5e1b8d3a90c4f276";
}

std::string AdSettings::FallbackPassiveId() {
    return "a06c2f9d4b17e853";
}

std::string AdSettings::SdkKey() {
    return FromEnvironment(kSdkKeyVariable,
                           "qK7wP2nX9rT4vB6mZ1cY8hJ3fL5dS0gA_eU7iO2pW4kN6jH9bV1xC3zR5tM8yQ0aE2sD4fG6hJ8kL0zX1cV3bN");
}

} // namespace Korvo::Ads
