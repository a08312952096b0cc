#pragma once
// The ad formats a configuration can name. The numbers are the configuration's, so they never
// change; only Interstitial and RewardedVideo lead to loaders.
#include <cstdint>

namespace Korvo::Ads {

enum class ADType : int32_t {
    Unkonwn = -100,
    Interstitial = 0,
    RewardedVideo = 1,
    Banner = 2,
    Batch = 3,
};

// The value when it is one of the formats above, else Unkonwn.
ADType ADTypeFromValue(int64_t value);

} // namespace Korvo::Ads
