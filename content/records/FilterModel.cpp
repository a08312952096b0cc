/*
 * Selects songs by genre or tag and converts the filter itself to and from JSON. Filter asks
 * Matches about each song, and Matches relies on CurrentFilterType to interpret the raw type
 * number.
 */
#include "content/records/FilterModel.h"

#include "content/records/JsonFields.h"

namespace Korvo::Game {

FilterModel FilterModel::AllFilter() {
    FilterModel all;
    // Neither 1 nor 2, so CurrentFilterType maps it to All and Matches never looks at the tag and
    // genre set below.
    all._type = -2;
    all.id = "-9999";
    all.tag = -1;
    all.genre = -1;
    all.title = "All";
    return all;
}

FilterModel::FilterType FilterModel::CurrentFilterType() const {
    switch (_type) {
    case 2:
        return FilterType::Tag;
    case 1:
        return FilterType::Genre;
    default:
        return FilterType::All;
    }
}

bool FilterModel::Matches(const AudioModel& song) const {
    switch (CurrentFilterType()) {
    case FilterType::Genre:
        return song.genre == genre;
    case FilterType::Tag:
        // A song without a badge fails here before its tag is read, whatever tag the filter has.
        return song.subMark && song.subMark->tag == tag;
    case FilterType::All:
        break;
    }
    return true;
}

std::vector<AudioModel> FilterModel::Filter(const std::vector<AudioModel>& songs) const {
    std::vector<AudioModel> kept;
    for (const auto& song : songs) {
        // Matching songs are copied in their original order.
        if (Matches(song)) kept.push_back(song);
    }
    return kept;
}

void to_json(nlohmann::json& j, const FilterModel& m) {
    using namespace JsonFields;
    j = Json::object();
    Write(j, "id", m.id);
    Write(j, "type", m._type);
    Write(j, "title", m.title);
    Write(j, "tag", m.tag);
    Write(j, "genre", m.genre);
}

void from_json(const nlohmann::json& j, FilterModel& m) {
    using namespace JsonFields;
    RequireObject(j, "FilterModel");
    m = FilterModel{};
    Read(j, "id", m.id);
    Read(j, "type", m._type);
    Read(j, "title", m.title);
    Read(j, "tag", m.tag);
    Read(j, "genre", m.genre);
}

} // namespace Korvo::Game
