/*
 * Builds the default ad configuration as JSON: Document makes three placements, each wrapping one
 * unit id together with its CheckId. The salt goes only into the hash, not into the document.
 */
#include "server/DefaultAdConfig.h"

#include "platform/crypto/Md5.h"

namespace Quorlin::Server {
namespace {

std::string Upper(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    return text;
}

nlohmann::json Unit(const std::string& id, const std::string& salt) {
    return {{"check_id", DefaultAdConfig::CheckId(id, salt)}, {"id", id}};
}

// `unitKey` names the member that holds the unit, as in `reward_video` containing `max`. In the
// calls below `reward_video` goes with type 1 and `interstitial` with type 0.
nlohmann::json Placement(const char* unitKey, const nlohmann::json& unit, int type) {
    nlohmann::json units = {{"max", unit}, {"count_down_interval", 30}};
    nlohmann::json placement = {{"disable", false},
                                {unitKey, units},
                                {"mediation", nlohmann::json::array({{{"source", "max"}, {"type", type}}})},
                                {"count_down_interval", 30}};
    return placement;
}

} // namespace

std::string DefaultAdConfig::CheckId(std::string_view id, std::string_view salt) {
    // Upper-casing must come before the second hash: MD5 sees `a` and `A` as different bytes, so
    // skipping it would change the check id.
    const std::string h1 = Upper(Platform::Md5::Hex(std::string(id) + std::string(salt)));
    return Upper(Platform::Md5::Hex(h1));
}

nlohmann::json DefaultAdConfig::Document(const AdUnitSettings& s) {
    nlohmann::json manual = Placement("reward_video", Unit(s.manualRewardedId, s.salt), 1);
    manual["need_other_instead"] = false;
    return {{"manual_ad", manual},
            {"passive_ad", Placement("interstitial", Unit(s.passiveInterstitialId, s.salt), 0)},
            {"fast_ad", Placement("reward_video", Unit(s.fastRewardedId, s.salt), 1)}};
}

} // namespace Quorlin::Server
