#pragma once
// The mediation sources the game knows. There is one: "max".
#include <optional>
#include <string>
#include <string_view>

namespace Korvo::Ads {

struct ADSource {
    std::string name;
    std::string defAppId;
    // Fallback units of the deployment; nothing reads them.
    std::string defManualADID;
    std::string defPassiveADID;

    static const ADSource& Max();
    // The known source of that name, or nothing.
    static const ADSource* Find(std::string_view name);

    bool operator==(const ADSource& other) const { return name == other.name; }
};

} // namespace Korvo::Ads
