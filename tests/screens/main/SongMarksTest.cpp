// What a row and the chooser derive from a song: stars, star text, locking, difficulty labels,
// the keyboard's highlight steps, and how an unlock answer is read.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "screens/main/ListHighlight.h"
#include "screens/main/SongMarks.h"
#include "screens/main/UnlockReport.h"

namespace Korvo::Game {
namespace {

using nlohmann::json;

// Passing nullopt leaves the achievement unset, which is not the same input as a recorded progress
// of 0.
StageModel Played(int difficulty, std::optional<int> progress) {
    StageModel s;
    s.stage = StageMetaModel{};
    s.stage->difficulty = difficulty;
    if (progress) s.achievement = Achievement{*progress};
    return s;
}

// The values sit on both sides of each third. Counting whole thirds, 33 * 3 = 99 falls short of
// 100 and gives none, 34 * 3 = 102 gives one, and 67 * 3 = 201 gives two. Results stay within 0 to
// 3, so 250 gives three and -5 gives none.
TEST(SongMarksTest, StarsFollowTheBestProgressInThirds) {
    const struct {
        std::optional<int> progress;
        int stars;
    } cases[] = {{std::nullopt, 0}, {0, 0}, {33, 0}, {34, 1}, {66, 1}, {67, 2}, {99, 2}, {100, 3}, {250, 3}, {-5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SongMarks::StarCount(Played(1, c.progress)), c.stars) << c.progress.value_or(-1);
}

// Progress 100 earns three stars and 40 earns one, giving 4 out of 2 * 3. Adding normal without
// any progress raises only the maximum, to 9.
TEST(SongMarksTest, TheStarTextCountsEveryPresentDifficulty) {
    AudioModel song;
    song.easy = Played(1, 100);
    EXPECT_EQ(SongMarks::StarDescription(song), "") << "one difficulty shows no text";
    song.hard = Played(3, 40);
    EXPECT_EQ(SongMarks::TotalStars(song), 4);
    EXPECT_EQ(SongMarks::StarDescription(song), "4/6");
    song.normal = Played(2, std::nullopt);
    EXPECT_EQ(SongMarks::StarDescription(song), "4/9");
}

// The first value is the kind of restriction and the second whether it is unlocked. Only kind 1
// together with false locks a song, so kind 0 stays open even though it was never unlocked.
TEST(SongMarksTest, OnlyAnAdvertisementRestrictionNotYetUnlockedLocks) {
    const struct {
        const char* name;
        std::optional<RestrictionModel> restriction;
        bool locked;
    } cases[] = {
        {"no restriction: free", std::nullopt, false},
        {"ad, locked", RestrictionModel{1, false}, true},
        {"ad, unlocked", RestrictionModel{1, true}, false},
        {"another kind, not unlocked", RestrictionModel{0, false}, false},
    };
    for (const auto& c : cases) {
        AudioModel song;
        song.restriction = c.restriction;
        EXPECT_EQ(SongMarks::IsLocked(song), c.locked) << c.name;
    }
}

TEST(SongMarksTest, DifficultyNamesCountAnUnknownOneAsEasy) {
    EXPECT_STREQ(SongMarks::DifficultyName(1), "easy");
    EXPECT_STREQ(SongMarks::DifficultyName(2), "normal");
    EXPECT_STREQ(SongMarks::DifficultyName(3), "hard");
    EXPECT_STREQ(SongMarks::DifficultyName(5), "easy");
    EXPECT_STREQ(SongMarks::DifficultyName(0), "easy");
}

// The arguments are the current index, the direction and the number of songs, with -1 meaning that
// nothing is highlighted yet. An empty list has no valid index, so it gives kNone.
TEST(ListHighlightTest, StepsHoldAtTheEnds) {
    EXPECT_EQ(ListHighlight::Step(-1, 1, 5), 0) << "the first Down lands on the first song";
    EXPECT_EQ(ListHighlight::Step(-1, -1, 5), 4) << "the first Up lands on the last";
    EXPECT_EQ(ListHighlight::Step(4, 1, 5), 4);
    EXPECT_EQ(ListHighlight::Step(0, -1, 5), 0);
    EXPECT_EQ(ListHighlight::Step(2, 1, 5), 3);
    EXPECT_EQ(ListHighlight::Step(9, 1, 5), 0) << "a highlight past a shrunk list starts over";
    EXPECT_EQ(ListHighlight::Step(0, 1, 0), ListHighlight::kNone);
}

// The arguments are the current offset, the row's top and height, the view height, the part under
// the bar, and the largest offset. In the first case the row covers 300 to 500, inside the visible
// 100 to 1000, so nothing moves.
TEST(ListHighlightTest, ScrollsOnlyAsFarAsTheRowNeeds) {
    // View 1000 px, 100 px hidden under the bar, rows of 200.
    EXPECT_EQ(ListHighlight::OffsetShowing(0, 300, 200, 1000, 100, 5000), 0) << "already in view";
    // The row ends at 1100 + 200 = 1300, which is 300 past the bottom of the view.
    EXPECT_EQ(ListHighlight::OffsetShowing(0, 1100, 200, 1000, 100, 5000), 300) << "below: its bottom at the edge";
    // The row's top at 700 less the 100 under the bar gives 600.
    EXPECT_EQ(ListHighlight::OffsetShowing(800, 700, 200, 1000, 100, 5000), 600) << "above: just under the bar";
    // Showing the row's bottom would take 4900 + 200 - 1000 = 4100, more than the 3000 allowed.
    EXPECT_EQ(ListHighlight::OffsetShowing(0, 4900, 200, 1000, 100, 3000), 3000) << "clamped to the range";
    // 50 - 100 would be -50, so the result is held at 0.
    EXPECT_EQ(ListHighlight::OffsetShowing(500, 50, 200, 1000, 100, 3000), 0);
}

// Wraps data the way the server answers. Status 1 is success, and the "envelope failure" case
// passes 0 to show that good data alone is not enough.
std::string Envelope(const json& data, int status = 1) {
    return json{{"status", status}, {"data", data}, {"err_msg", ""}}.dump();
}

// Each refused case spoils one part of a good answer: the song, the flag, the envelope, the HTTP
// status or the JSON itself. The 5000 nested brackets are well-formed JSON, yet they must be
// refused without a crash.
TEST(UnlockReportTest, OnlyAConfirmationOfThisSongCounts) {
    const struct {
        const char* name;
        long http;
        std::string body;
        bool confirmed;
    } cases[] = {
        {"confirmed", 200, Envelope({{"aid", "a1"}, {"unlock_status", true}}), true},
        {"confirmed as a number", 200, Envelope({{"aid", "a1"}, {"unlock_status", 1}}), true},
        {"another song", 200, Envelope({{"aid", "a2"}, {"unlock_status", true}}), false},
        {"not unlocked", 200, Envelope({{"aid", "a1"}, {"unlock_status", false}}), false},
        {"status null", 200, Envelope({{"aid", "a1"}, {"unlock_status", nullptr}}), false},
        {"aid missing", 200, Envelope({{"unlock_status", true}}), false},
        {"aid null", 200, Envelope({{"aid", nullptr}, {"unlock_status", true}}), false},
        {"envelope failure", 200, Envelope({{"aid", "a1"}, {"unlock_status", true}}, 0), false},
        {"data not an object", 200, Envelope(json::array({1})), false},
        {"no data", 200, json{{"status", 1}, {"err_msg", ""}}.dump(), false},
        {"HTTP error", 500, Envelope({{"aid", "a1"}, {"unlock_status", true}}), false},
        {"not JSON", 200, "<html>", false},
        {"nested too deeply", 200, std::string(5000, '[') + std::string(5000, ']'), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnlockReport::Confirms(c.http, c.body, "a1"), c.confirmed) << c.name;
    // Types are read leniently: the number 7 matches the id "7", and the text "true" counts as
    // unlocked.
    EXPECT_TRUE(UnlockReport::Confirms(200, Envelope({{"aid", 7}, {"unlock_status", "true"}}), "7"))
        << "an id sent as a number names the same song";
}

TEST(UnlockReportTest, TheRequestSaysWhyAndWhichSong) {
    const auto request = UnlockReport::MakeRequest("a1");
    EXPECT_NE(request.url.find("/quorlin/song/unlock"), std::string::npos) << request.url;
    EXPECT_EQ(request.method, Quorlin::Platform::HttpMethod::Post);
    // The body is parsed before comparing, so the order of its keys does not matter.
    const json body = json::parse(request.body);
    EXPECT_EQ(body, json({{"reason", "ad"}, {"aid", "a1"}}));
    EXPECT_EQ(request.timeoutMs, 15000);
}

} // namespace
} // namespace Korvo::Game
