#pragma once
// The server's own ad network, three signed POST endpoints with small JSON bodies:
//
//   /house_ads/request    {"unit", "format"}   a creative for a unit of the served ad
//                         configuration, or {"fill": false}, or a failure (503), as the fill
//                         and failure rates and their seed say
//   /house_ads/impression {"impression_id"}    the game showed it
//   /house_ads/reward     {"impression_id"}    a rewarded display reached its countdown; once
//
// The units are those of the ad configuration the server answers (its file or the built-in one),
// each with its format; the creatives come from the content directory (HouseAdCreatives).
#include "server/HouseAdCreatives.h"
#include "server/HouseAdDraw.h"
#include "server/routes/ApiRoute.h"
#include "server/storage/HouseAdImpressions.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <string>

namespace Quorlin::Server {

struct ServerContext;

class HouseAdRoutes {
public:
    static constexpr const char* kRequestPath = "/house_ads/request";
    static constexpr const char* kImpressionPath = "/house_ads/impression";
    static constexpr const char* kRewardPath = "/house_ads/reward";

    // Throws GameServerError (a malformed creatives file, the database).
    explicit HouseAdRoutes(ServerContext& context);

    nlohmann::json Request(const ApiRequest& api);
    nlohmann::json Impression(const ApiRequest& api);
    nlohmann::json Reward(const ApiRequest& api);

    // Unit id to whether it is rewarded, from an ad configuration document.
    static std::map<std::string, bool> UnitsOf(const nlohmann::json& adConfig);

private:
    nlohmann::json Body(const ApiRequest& api) const;
    HouseAdImpressions::Row OwnImpression(const ApiRequest& api);
    std::string ImageUrl(const HouseAdCreative& creative) const;

    ServerContext& _context;
    HouseAdCreatives _creatives;
    std::map<std::string, bool> _units;
    HouseAdDraw _draw;
    std::unique_ptr<HouseAdImpressions> _impressions;
    std::atomic<uint64_t> _rotation{0};
};

} // namespace Quorlin::Server
