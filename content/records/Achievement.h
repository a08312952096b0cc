#pragma once
// The player's best on one stage.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace Korvo::Game {

struct Achievement {
    int32_t topProgress = 0; // "top_progress": best progress in percent, 0-100
    // "top_score": best score on this difficulty. The server keeps it per device; a play's new
    // record is a score above it.
    int32_t topScore = 0;

    bool operator==(const Achievement&) const = default;
};

void to_json(nlohmann::json& j, const Achievement& m);
void from_json(const nlohmann::json& j, Achievement& m);

} // namespace Korvo::Game
