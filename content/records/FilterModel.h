#pragma once
// One entry of the catalogue's filter bar, and the rule that selects songs by it.
#include "content/records/AudioModel.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Korvo::Game {

struct FilterModel {
    enum class FilterType : int32_t { All = 0, Genre = 1, Tag = 2 };

    std::optional<std::string> id;    // "id"
    int32_t _type = 0;                // "type": 1 genre, 2 tag, anything else all songs
    std::optional<std::string> title; // "title"
    int32_t tag = 0;                  // "tag": the badge a tag filter selects
    int32_t genre = 0;                // "genre": the genre a genre filter selects

    // The filter that shows every song; the catalogue puts it first.
    static FilterModel AllFilter();

    FilterType CurrentFilterType() const;

    // All: every song; Genre: songs of the filter's genre; Tag: songs with a badge of its tag.
    bool Matches(const AudioModel& song) const;
    std::vector<AudioModel> Filter(const std::vector<AudioModel>& songs) const;

    bool operator==(const FilterModel&) const = default;
};

void to_json(nlohmann::json& j, const FilterModel& m);
void from_json(const nlohmann::json& j, FilterModel& m);

} // namespace Korvo::Game
