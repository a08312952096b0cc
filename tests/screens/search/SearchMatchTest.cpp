// What a typed text finds: folding of case, width, kana and diacritics, the blank-free title and
// artist, keywords, and songs without a first difficulty.
#include <gtest/gtest.h>

#include "screens/search/SearchMatch.h"

namespace Korvo::Game {
namespace {

// Only the normal stage is filled in. A title or artist given as nullopt stays absent instead of
// becoming an empty string, which is how the last row of the table reaches Matches with nothing to
// compare.
AudioModel Song(std::optional<std::string> title, std::optional<std::string> artist,
                std::optional<std::vector<std::string>> keywords = std::nullopt) {
    AudioModel song;
    song.aid = "a";
    StageModel stage;
    stage.stage = StageMetaModel{};
    stage.stage->title = std::move(title);
    stage.stage->artist = std::move(artist);
    song.normal = stage;
    song.keywords = std::move(keywords);
    return song;
}

// A {} in the keywords column of the table is an empty optional, so the song has no keyword list
// at all, not a list of length zero.
struct Case {
    const char* what;
    std::optional<std::string> title;
    std::optional<std::string> artist;
    std::optional<std::vector<std::string>> keywords;
    const char* typed;
    bool found;
};

class SearchMatchTest : public ::testing::TestWithParam<Case> {};

TEST_P(SearchMatchTest, FindsTheSongAsAPlayerExpects) {
    const Case& c = GetParam();
    const AudioModel song = Song(c.title, c.artist, c.keywords);
    // The typed text is folded here because Matches expects it that way. The song goes in as
    // written, so folding its title, artist and keywords is the work of Matches.
    EXPECT_EQ(Search::Matches(song, Search::Fold(c.typed)), c.found) << c.what;
}

using Words = std::vector<std::string>;

// Blanks are ignored on the song's side only: "bluesky" finds "Blue Sky", but "blue sky" does not
// find "Bluesky", because the blank that was typed has to be met by one in the song.
INSTANTIATE_TEST_SUITE_P(
    Table, SearchMatchTest,
    ::testing::Values(Case{"title ignores case", "blue sky", "Aoi", {}, "BLUE", true},
                      Case{"blank-free title", "Blue Sky", "Aoi", {}, "bluesky", true},
                      Case{"blank-free artist", "Song", "The Sunlit Band", {}, "sunlitband", true},
                      Case{"the typed blanks stay", "Bluesky", "Aoi", {}, "blue sky", false},
                      Case{"artist substring", "Song", "Mika Aoi", {}, "aoi", true},
                      Case{"nothing in common", "Blue Sky", "Aoi", {}, "thunder", false},
                      Case{"keyword in any case", "Song", "Artist", Words{"Anime"}, "anime", true},
                      Case{"keyword typed in capitals", "Song", "Artist", Words{"anime"}, "ANIME", true},
                      Case{"diacritics compare as the base letter", "Café Lumière", "Zoë", {}, "cafe lumiere", true},
                      Case{"a typed diacritic finds the plain title", "Resume", "X", {}, "résumé", true},
                      Case{"sharp s", "Straße", "X", {}, "strasse", true},
                      Case{"decomposed accents", "Cafe\xCC\x81", "X", {}, "café", true},
                      Case{"full-width letters and digits", "Sunlit 2", "X", {}, "ＳＵＮＬＩＴ　２", true},
                      Case{"hiragana finds katakana", "ヒカリ", "X", {}, "ひかり", true},
                      Case{"katakana finds hiragana", "さくら", "X", {}, "サクラ", true},
                      Case{"half-width katakana with voicing", "ガラス", "X", {}, "ｶﾞﾗｽ", true},
                      Case{"half-width semi-voiced", "パレード", "X", {}, "ﾊﾟﾚｰﾄﾞ", true},
                      Case{"kanji as they are", "夏の空", "X", {}, "夏の", true},
                      Case{"a different kanji", "夏の空", "X", {}, "冬", false},
                      Case{"Korean title", "봄날의 노래", "X", {}, "봄날의노래", true},
                      Case{"Korean artist", "Song", "하늘 밴드", {}, "하늘", true},
                      Case{"Cyrillic case", "Зима", "X", {}, "зима", true},
                      Case{"no title, no artist, no keywords", std::nullopt, std::nullopt, std::nullopt, "a", false}));

TEST(SearchFold, DropsInvalidBytesAndKeepsOtherText) {
    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, "\xFFB" would be a single escape too large for a char.
    EXPECT_EQ(Search::Fold("A\xFF"
                           "B"),
              "ab");
    EXPECT_EQ(Search::Fold("\xE3\x81"), "");      // a cut sequence
    EXPECT_EQ(Search::Fold("\xC0\xAF"), "");      // an overlong "/"
    EXPECT_EQ(Search::Fold("ﾞ"), "\xE3\x82\x9B"); // a lone voicing mark stays a mark
    // A ligature folds to two letters, as the sharp s does, so folded text can hold more
    // characters than were typed.
    EXPECT_EQ(Search::Fold("Ĳssel Œuvre"), "ijssel oeuvre");
}

TEST(SearchFindSongs, WalksTheListInOrderAndUsesKeywordsWhenThereIsNoStage) {
    auto first = std::make_shared<AudioModel>(Song("Sunlit Road", "A"));
    auto second = std::make_shared<AudioModel>(Song("Moon", "B"));
    auto noStage = std::make_shared<AudioModel>();
    noStage->keywords = Words{"sunlit"};
    auto third = std::make_shared<AudioModel>(Song("Sunlit Sea", "C"));
    // The null entry has to be stepped over, and noStage has no title or artist to read, so it can
    // only be found through its keyword.
    const std::vector<std::shared_ptr<AudioModel>> songs = {first, second, nullptr, noStage, third};

    // FindSongs takes the text as typed, unlike Matches: the capital S still finds the lower-case
    // keyword.
    const auto found = Search::FindSongs(songs, "Sunlit");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0], first);
    EXPECT_EQ(found[1], noStage);
    EXPECT_EQ(found[2], third);
    // An empty text finds no song, although every title contains it. The caller has to treat
    // "nothing typed" as its own case.
    EXPECT_TRUE(Search::FindSongs(songs, "").empty());
}

} // namespace
} // namespace Korvo::Game
