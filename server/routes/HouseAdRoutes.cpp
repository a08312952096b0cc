/*
 * Serves ads from the server's own creatives and follows a display through three steps: Request
 * stores a served row, Impression marks it shown, Reward marks it rewarded once the countdown has
 * passed. The impression id given out by Request ties the steps together, and OwnImpression lets
 * the later two reach a row only for the device it was served to. Units and creatives are read at
 * construction; the daily request count and the rows are kept through _impressions.
 */
#include "server/routes/HouseAdRoutes.h"

#include "server/DefaultAdConfig.h"
#include "server/body/BodyReader.h"
#include "server/body/RequestBody.h"
#include "server/routes/ServerContext.h"

#include <random>

namespace Quorlin::Server {

using Json = nlohmann::json;

namespace {

// An empty directory setting gives no creatives, so a request that would be filled is answered as
// no fill. A std::exception from loading is rethrown as GameServerError, the type the constructor
// promises.
HouseAdCreatives LoadCreatives(const std::filesystem::path& dir) {
    if (dir.empty()) return {};
    try {
        return HouseAdCreatives::Load(dir);
    } catch (const std::exception& e) {
        throw GameServerError(e.what());
    }
}

// Two 64-bit draws make 32 hex digits, the lowest four bits first, so a draw ending in 0x2F starts
// with "f2". The generator is per thread and needs no lock.
std::string NewImpressionId() {
    static thread_local std::mt19937_64 random{std::random_device{}() ^ (uint64_t{std::random_device{}()} << 32)};
    static const char* hex = "0123456789abcdef";
    std::string id;
    for (int part = 0; part < 2; ++part) {
        uint64_t v = random();
        for (int i = 0; i < 16; ++i, v >>= 4)
            id.push_back(hex[v & 15]);
    }
    return id;
}

const char* FormatName(bool rewarded) {
    return rewarded ? "rewarded" : "interstitial";
}

} // namespace

// Parts of an unexpected shape are passed over rather than refused. emplace keeps the first entry
// for an id, so one listed under both formats of a placement stays rewarded, and manual_ad wins
// over passive_ad and fast_ad.
std::map<std::string, bool> HouseAdRoutes::UnitsOf(const Json& adConfig) {
    std::map<std::string, bool> units;
    if (!adConfig.is_object()) return units;
    for (const char* placement : {"manual_ad", "passive_ad", "fast_ad"}) {
        const auto p = adConfig.find(placement);
        if (p == adConfig.end() || !p->is_object()) continue;
        for (const auto& [key, rewarded] : {std::pair{"reward_video", true}, std::pair{"interstitial", false}}) {
            const auto map = p->find(key);
            if (map == p->end() || !map->is_object()) continue;
            for (const auto& [source, unit] : map->items()) {
                if (!unit.is_object()) continue;
                const auto id = unit.find("id");
                if (id != unit.end() && id->is_string() && !id->get<std::string>().empty())
                    units.emplace(id->get<std::string>(), rewarded);
            }
        }
    }
    return units;
}

// The choice of document has to match ConfigRoutes::Advertise, or the game would ask for units
// unknown here.
HouseAdRoutes::HouseAdRoutes(ServerContext& context)
    : _context(context), _creatives(LoadCreatives(context.config.contentDir)),
      _units(UnitsOf(context.store.AdConfig() ? *context.store.AdConfig()
                                              : DefaultAdConfig::Document(context.config.adUnits))),
      _draw(context.config.houseAds.seed, context.config.houseAds.failRate, context.config.houseAds.fillRate),
      _impressions(std::make_unique<HouseAdImpressions>(context.storage)) {}

Json HouseAdRoutes::Body(const ApiRequest& api) const {
    ApiRoute::RequireDevice(api);
    if (api.udid.size() > ApiRoute::kMaxDeviceIdBytes) throw ApiFailure(ApiStatus::Malformed, "device id too long");
    return RequestBody::Object(api.http, _context.config.houseAds.maxBodyBytes);
}

std::string HouseAdRoutes::ImageUrl(const HouseAdCreative& creative) const {
    if (creative.image.rfind("http://", 0) == 0 || creative.image.rfind("https://", 0) == 0) return creative.image;
    return _context.publicBase + "/" + creative.image;
}

Json HouseAdRoutes::Request(const ApiRequest& api) {
    const Json body = Body(api);
    const std::string unit = BodyReader::RequiredString(body, "unit", 64);
    const std::string format = BodyReader::RequiredString(body, "format", 32);
    if (format != "rewarded" && format != "interstitial")
        throw ApiFailure(ApiStatus::Malformed, "\"format\" must be \"rewarded\" or \"interstitial\"");
    const auto known = _units.find(unit);
    if (known == _units.end()) throw ApiFailure(ApiStatus::NotFound, "unknown ad unit");
    const bool rewarded = known->second;
    if (format != FormatName(rewarded))
        throw ApiFailure(ApiStatus::Malformed, std::string("the unit is an ") +
                                                   (rewarded ? "rewarded" : "interstitial") + " unit, not " + format);
    const int64_t now = _context.Now();
    // Counted after the unit and format checks but before the draw, so a failure or a no fill uses
    // up quota too. With a limit of 100, a returned count of 100 goes on and 101 is refused.
    if (_impressions->CountRequest(api.udid, now) > _context.config.houseAds.maxRequestsPerDevicePerDay)
        throw ApiFailure(ApiStatus::TooMany, "too many ad requests from this device today");

    const HouseAdDraw::Outcome outcome = _draw.Next();
    if (outcome == HouseAdDraw::Outcome::Fail) throw ApiFailure(ApiStatus::Busy, "the ad network failed to serve");
    const auto creatives = _creatives.OfFormat(rewarded);
    // The test for an empty list also keeps the modulo below from dividing by zero.
    if (outcome == HouseAdDraw::Outcome::NoFill || creatives.empty())
        return {{"fill", false}, {"unit", unit}, {"format", format}};

    // The atomic counter gives concurrent requests different numbers; with three creatives,
    // successive requests pick 0, 1, 2, 0. Both formats share it, so a rewarded fill also moves
    // the interstitial turn on.
    const HouseAdCreative& creative = *creatives[_rotation++ % creatives.size()];
    HouseAdImpressions::Row row;
    row.impressionId = NewImpressionId();
    row.udid = api.udid;
    row.unit = unit;
    row.format = format;
    row.creativeId = creative.id;
    row.servedMs = now;
    _impressions->AddServed(row);
    return {{"fill", true},
            {"unit", unit},
            {"format", format},
            {"impression_id", row.impressionId},
            {"countdown_ms", _context.config.houseAds.countdownMs},
            {"creative",
             {{"id", creative.id},
              {"image_url", ImageUrl(creative)},
              {"width", creative.width},
              {"height", creative.height},
              {"text", creative.text}}}};
}

HouseAdImpressions::Row HouseAdRoutes::OwnImpression(const ApiRequest& api) {
    const Json body = Body(api);
    const std::string id = BodyReader::RequiredString(body, "impression_id", 64);
    auto row = _impressions->Find(id);
    // Another device's impression is answered as unknown: ids are not a way to learn of others.
    if (!row || row->udid != api.udid) throw ApiFailure(ApiStatus::NotFound, "unknown impression");
    return *row;
}

Json HouseAdRoutes::Impression(const ApiRequest& api) {
    const auto row = OwnImpression(api);
    // A false from MarkShown is not treated as an error; it is passed on as "recorded".
    const bool first = _impressions->MarkShown(row.impressionId, _context.Now());
    return {{"impression_id", row.impressionId}, {"recorded", first}};
}

Json HouseAdRoutes::Reward(const ApiRequest& api) {
    const auto row = OwnImpression(api);
    if (row.format != "rewarded") throw ApiFailure(ApiStatus::Malformed, "not a rewarded impression");
    if (!row.shownMs) throw ApiFailure(ApiStatus::Refused, "the impression was never shown");
    if (row.rewardedMs) throw ApiFailure(ApiStatus::Refused, "the reward was granted already");
    const int64_t now = _context.Now();
    // With a countdown of 5000 ms and a display marked at 10000, a claim at 14999 is refused and
    // one at 15000 goes on.
    if (now - *row.shownMs < _context.config.houseAds.countdownMs)
        throw ApiFailure(ApiStatus::Refused, "the countdown was not reached");
    // The row was read earlier, so two claims at once can both get this far; the result of
    // MarkRewarded decides which is granted.
    if (!_impressions->MarkRewarded(row.impressionId, now))
        throw ApiFailure(ApiStatus::Refused, "the reward was granted already");
    return {{"impression_id", row.impressionId}, {"rewarded", true}};
}

} // namespace Quorlin::Server
