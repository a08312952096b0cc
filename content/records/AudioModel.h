#pragma once
// One song of the catalogue with its stages (up to one per difficulty).
#include "content/records/RestrictionModel.h"
#include "content/records/StageModel.h"
#include "content/records/SubMarkModel.h"
#include "playroom/rules/GameEnums.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Korvo::Game {

struct AudioModel {
    std::optional<std::string> aid;                   // "aid"
    std::optional<StageModel> easy;                   // "easy", absent if the song has none
    std::optional<StageModel> normal;                 // "normal"
    std::optional<StageModel> hard;                   // "hard"
    std::optional<RestrictionModel> restriction;      // "restriction"
    std::optional<SubMarkModel> subMark;              // "sub_mark"
    int32_t genre = 0;                                // "genre"
    std::optional<std::vector<std::string>> keywords; // "keywords"

    // Copies of the present stages: easy, normal, hard in this order. A new list on every call.
    std::vector<StageModel> GetAllDifficulties() const;

    // The stage of a difficulty, in place (callers update an achievement through it), or null when
    // the song has none. A value outside the enumeration is logged and yields null.
    StageModel* ChooseStageModelFor(BeatmapDifficulty difficulty);
    const StageModel* ChooseStageModelFor(BeatmapDifficulty difficulty) const;

    // Reads a JSON object whose values are songs (the stage-info answer's data). Entries whose
    // value is not an object are left out; a value that is not an object yields an empty map.
    static std::map<std::string, AudioModel> ReadMap(const nlohmann::json& j);

    bool operator==(const AudioModel&) const = default;
};

void to_json(nlohmann::json& j, const AudioModel& m);
void from_json(const nlohmann::json& j, AudioModel& m);

} // namespace Korvo::Game
