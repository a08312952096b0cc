#pragma once
// The data of the catalogue list answer: the songs and the filter bar.
#include "content/records/AudioModel.h"
#include "content/records/FilterModel.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <vector>

namespace Korvo::Game {

struct StageListData {
    std::optional<std::vector<AudioModel>> items;    // "items"
    std::optional<std::vector<FilterModel>> filters; // "filters"

    bool operator==(const StageListData&) const = default;
};

void to_json(nlohmann::json& j, const StageListData& m);
void from_json(const nlohmann::json& j, StageListData& m);

} // namespace Korvo::Game
