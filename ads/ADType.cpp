/*
 * Turns a configuration's number into an ad format, comparing in 64 bits so that 4294967297 gives
 * Unkonwn instead of being narrowed to 1.
 */
#include "ads/ADType.h"

namespace Korvo::Ads {

ADType ADTypeFromValue(int64_t value) {
    switch (value) {
    case static_cast<int64_t>(ADType::Interstitial):
        return ADType::Interstitial;
    case static_cast<int64_t>(ADType::RewardedVideo):
        return ADType::RewardedVideo;
    case static_cast<int64_t>(ADType::Banner):
        return ADType::Banner;
    case static_cast<int64_t>(ADType::Batch):
        return ADType::Batch;
    default:
        return ADType::Unkonwn;
    }
}

} // namespace Korvo::Ads
