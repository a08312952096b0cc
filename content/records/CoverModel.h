#pragma once
// A song's cover picture as the catalogue describes it.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Korvo::Game {

struct CoverModel {
    int32_t width = 0;                            // "width", 0 when the server gives none
    int32_t height = 0;                           // "height"
    std::optional<std::string> uri;               // "uri": path on its host, carried only
    std::optional<std::vector<std::string>> urls; // "urls": absolute addresses, the first is loaded

    // The address to load: the first of `urls`, none when the list is absent or empty.
    std::optional<std::string> URL() const;

    bool operator==(const CoverModel&) const = default;
};

void to_json(nlohmann::json& j, const CoverModel& m);
void from_json(const nlohmann::json& j, CoverModel& m);

} // namespace Korvo::Game
