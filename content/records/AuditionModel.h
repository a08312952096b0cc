#pragma once
// A preview excerpt of a song. The server's business; the game only carries it.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace Korvo::Game {

struct AuditionModel {
    std::optional<std::string> yid; // "yid"
    int32_t end = 0;                // "end", ms
    int32_t start = 0;              // "start", ms

    bool operator==(const AuditionModel&) const = default;
};

void to_json(nlohmann::json& j, const AuditionModel& m);
void from_json(const nlohmann::json& j, AuditionModel& m);

} // namespace Korvo::Game
