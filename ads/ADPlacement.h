#pragma once
// Where an advertisement is shown. The numbers are stored and reported, so they never change.
#include <cstdint>

namespace Korvo::Ads {

enum class ADPlacement : int32_t {
    manual = 0,  // rewarded: revive, unlocking a song
    passive = 1, // interstitial: between a stage and its result
    fast = 2,    // rewarded, own unit: stands in for manual on the first visit of the main list
};

// "manual", "passive", "fast"; empty for any other value.
const char* PlacementName(ADPlacement placement);

} // namespace Korvo::Ads
