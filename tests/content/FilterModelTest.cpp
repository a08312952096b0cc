/*
 * Checks how a filter picks songs and how a cover picks its address. A filter's numeric type
 * decides which of its fields counts: 1 compares the genre, 2 compares the tag, and the other
 * tested values let every song through. The filter cases set the unused fields as well, so a
 * filter that looked at the wrong one would return a different list. The helpers build small songs
 * and reduce results to their ids for comparison.
 */
#include "content/records/FilterModel.h"
#include "content/records/CoverModel.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace Korvo::Game;
using nlohmann::json;

namespace {

// Without a tag, `subMark` stays unset, which makes a song with no badge and not one whose tag is
// 0.
AudioModel SongOf(const char* aid, int32_t genre, std::optional<int32_t> tag) {
    AudioModel song;
    song.aid = aid;
    song.genre = genre;
    if (tag) song.subMark = SubMarkModel{*tag};
    return song;
}

// Each song must have an aid, since it is dereferenced unchecked. The order is kept, so
// comparisons also cover the order of the filtered list.
std::vector<std::string> Aids(const std::vector<AudioModel>& songs) {
    std::vector<std::string> out;
    for (const auto& s : songs)
        out.push_back(*s.aid);
    return out;
}

TEST(FilterModelTest, AllFilterIsTheShowEverythingEntry) {
    const FilterModel all = FilterModel::AllFilter();
    EXPECT_EQ(all._type, -2);
    EXPECT_EQ(all.id, "-9999");
    EXPECT_EQ(all.tag, -1);
    EXPECT_EQ(all.genre, -1);
    EXPECT_EQ(all.title, "All");
    EXPECT_EQ(all.CurrentFilterType(), FilterModel::FilterType::All);
}

TEST(FilterModelTest, CurrentFilterTypeFromTheServersType) {
    const std::pair<int32_t, FilterModel::FilterType> cases[] = {
        {1, FilterModel::FilterType::Genre}, {2, FilterModel::FilterType::Tag}, {0, FilterModel::FilterType::All},
        {-2, FilterModel::FilterType::All},  {7, FilterModel::FilterType::All},
    };
    for (const auto& [type, expected] : cases) {
        // Built from JSON so that reading the "type" key is tested together with the mapping.
        const auto filter = json{{"type", type}}.get<FilterModel>();
        EXPECT_EQ(filter.CurrentFilterType(), expected) << type;
    }
}

TEST(FilterModelTest, FilteringByGenreTagAndAll) {
    const std::vector<AudioModel> songs = {SongOf("a", 4, 1), SongOf("b", 4, std::nullopt), SongOf("c", 2, 1),
                                           SongOf("d", 2, 3)};
    FilterModel genre;
    genre._type = 1;
    genre.genre = 4;
    // Must be ignored for type 1: by tag the result would be "a" and "c", and by both fields only
    // "a".
    genre.tag = 1;
    FilterModel tag;
    tag._type = 2;
    tag.tag = 1;
    // Must be ignored for type 2: requiring genre 2 as well would leave only "c".
    tag.genre = 2;
    // An unknown type acts as All, so neither genre 4 nor tag 3 narrows the list.
    FilterModel odd;
    odd._type = 7;
    odd.genre = 4;
    odd.tag = 3;

    EXPECT_EQ(Aids(genre.Filter(songs)), (std::vector<std::string>{"a", "b"}));
    // A song without a badge never matches a tag filter, whatever the filter's tag.
    EXPECT_EQ(Aids(tag.Filter(songs)), (std::vector<std::string>{"a", "c"}));
    // Song "b" has no badge; if a missing one were read as tag 0, it would match here.
    tag.tag = 0;
    EXPECT_TRUE(tag.Filter(songs).empty());
    EXPECT_EQ(Aids(odd.Filter(songs)), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(Aids(FilterModel::AllFilter().Filter(songs)), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(CoverModelTest, UrlIsTheFirstAddressIfAny) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {R"({})", std::nullopt},
        {R"({"urls": []})", std::nullopt},
        {R"({"urls": ["http://127.0.0.1/a.png", "http://127.0.0.1/b.png"]})", "http://127.0.0.1/a.png"},
        {R"({"urls": [7, "http://127.0.0.1/b.png"]})", "http://127.0.0.1/b.png"},
    };
    // The last row shows that an entry that is not a string is skipped: the 7 is passed over and
    // the second address becomes the URL.
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(json::parse(text).get<CoverModel>().URL(), expected) << text;
    }
}

} // namespace
