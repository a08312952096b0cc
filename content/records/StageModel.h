#pragma once
// A stage together with the player's best on it.
#include "content/records/Achievement.h"
#include "content/records/StageMetaModel.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace Korvo::Game {

struct StageModel {
    std::optional<StageMetaModel> stage;    // "stage"
    std::optional<Achievement> achievement; // "achievement": absent for a stage never played

    bool operator==(const StageModel&) const = default;
};

void to_json(nlohmann::json& j, const StageModel& m);
void from_json(const nlohmann::json& j, StageModel& m);

} // namespace Korvo::Game
