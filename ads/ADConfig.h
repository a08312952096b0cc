#pragma once
// The ad configuration's records and their JSON. Reading is strict: a member of the wrong type
// raises (std::invalid_argument), so a stored or fetched document that is not what it claims to
// be is refused as a whole; absent and null members keep their defaults. Writing omits absent
// members, so a stored configuration reads back as it was.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/ADSource.h"
#include "ads/ADType.h"

namespace Korvo::Ads {

struct ADIDItem {
    std::string id;      // "id": the ad unit id
    std::string checkID; // "check_id"

    bool IsValid() const;
    // The entry of `source` in one placement's "reward_video" or "interstitial" map: nothing
    // when the map is absent, the source empty or missing, or the entry not an ad unit (that
    // last case is reported).
    static std::optional<ADIDItem> ConvertFrom(const std::optional<nlohmann::json>& map, const std::string& source);
};

struct ADMediationItem {
    std::string source; // "source"
    int32_t type = 0;   // "type"

    // The known source of that name, or null.
    const Korvo::Ads::ADSource* ADSource() const;
    // `type` when it is a known format, else Unkonwn.
    Korvo::Ads::ADType ADType() const;
};

struct ADConfigItem {
    bool disable = false;                                                 // "disable" (carried)
    std::optional<nlohmann::json> rewardVideo;                            // "reward_video": source → unit
    std::optional<nlohmann::json> interstitial;                           // "interstitial": source → unit
    std::optional<std::vector<std::optional<ADMediationItem>>> mediation; // "mediation", in order
    int32_t countdownInterval = 0;                                        // "count_down_interval" (carried)
    int32_t retryBaseInterval = 0;                                        // "retry_base_interval" (carried)
};

struct BannerConfigItem {
    bool disable = false;                                                 // "disable"
    std::optional<nlohmann::json> bannerVideo;                            // "banner_video"
    std::optional<std::vector<std::optional<ADMediationItem>>> mediation; // "mediation"
};

struct ADConfig {
    std::optional<ADConfigItem> passiveAd;    // "passive_ad"
    std::optional<ADConfigItem> manualAd;     // "manual_ad"
    std::optional<ADConfigItem> fastAd;       // "fast_ad"
    std::optional<BannerConfigItem> bannerAd; // "banner_ad" (read by nothing)
};

void from_json(const nlohmann::json& j, ADIDItem& v);
void to_json(nlohmann::json& j, const ADIDItem& v);
void from_json(const nlohmann::json& j, ADMediationItem& v);
void to_json(nlohmann::json& j, const ADMediationItem& v);
void from_json(const nlohmann::json& j, ADConfigItem& v);
void to_json(nlohmann::json& j, const ADConfigItem& v);
void from_json(const nlohmann::json& j, BannerConfigItem& v);
void to_json(nlohmann::json& j, const BannerConfigItem& v);
void from_json(const nlohmann::json& j, ADConfig& v);
void to_json(nlohmann::json& j, const ADConfig& v);

} // namespace Korvo::Ads
