#pragma once
// The ad configuration the server answers when the content directory has no ad_config.json.
// Each ad unit id comes with its check id, so the game accepts the units:
// check = upper(md5(upper(md5(id + salt)))), with the salt shared by the game and whoever
// issues configurations (a setting, never a constant of the code path).
#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace Quorlin::Server {

struct AdUnitSettings {
    std::string salt = "qrln7Ad5s";                    // 9 characters
    std::string manualRewardedId = "3f9a1c7e52b84d06"; // 16 lower-case hex digits each
    std::string passiveInterstitialId = "8c2e4b91d7a3f650";
    std::string fastRewardedId = "b47d09e6a1c3852f";
};

class DefaultAdConfig {
public:
    static nlohmann::json Document(const AdUnitSettings& settings);
    static std::string CheckId(std::string_view id, std::string_view salt);
};

} // namespace Quorlin::Server
