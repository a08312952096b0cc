#pragma once
// A badge on a song.
#include <nlohmann/json_fwd.hpp>

#include <cstdint>

namespace Korvo::Game {

struct SubMarkModel {
    int32_t tag = 0; // "tag": 1 = "new"

    bool operator==(const SubMarkModel&) const = default;
};

void to_json(nlohmann::json& j, const SubMarkModel& m);
void from_json(const nlohmann::json& j, SubMarkModel& m);

} // namespace Korvo::Game
