#pragma once
// One stage: one song at one difficulty.
#include "content/records/AuditionModel.h"
#include "content/records/CoverModel.h"
#include "content/records/RemoteLocationModel.h"
#include "playroom/rules/GameEnums.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Korvo::Game {

struct StageMetaModel {
    std::optional<std::string> sid;                   // "sid": the stage's key in every server call
    std::optional<std::string> yid;                   // "yid": external media id, carried only
    std::optional<std::string> artist;                // "artist"
    int32_t hp = 0;                                   // "hp": maximum and starting blood
    std::optional<std::string> title;                 // "title"
    float duration = 0.0f;                            // "duration": song length in ms
    int32_t difficulty = 0;                           // "difficulty": 1 easy, 2 normal, 3 hard
    int32_t genre = 0;                                // "genre"
    std::optional<std::string> aid;                   // "aid": the song this stage belongs to
    std::optional<CoverModel> cover;                  // "cover"
    std::optional<AuditionModel> audition;            // "audition", carried only
    std::optional<RemoteLocationModel> beatmap;       // "beatmap": the encrypted beatmap (.bpm)
    std::optional<RemoteLocationModel> beatmapData;   // "beatmap_data": the encrypted music (.bpmd)
    std::optional<std::vector<std::string>> keywords; // "keywords"

    // `difficulty` as an enumeration; an unknown value is logged (each time) and played as Easy.
    BeatmapDifficulty CurrentDifficulty() const;

    bool operator==(const StageMetaModel&) const = default;
};

void to_json(nlohmann::json& j, const StageMetaModel& m);
void from_json(const nlohmann::json& j, StageMetaModel& m);

} // namespace Korvo::Game
