/*
 * Checks how a catalogue answer in JSON becomes song and stage records and turns back into JSON,
 * and how a song picks among its easy, normal and hard stages. The catalogue tests start from one
 * sample answer, damage a copy where they need bad input, and look at what survives the
 * conversion. The difficulty tests use no JSON: they build songs in memory whose stage ids tell
 * which slot a result came from. Where a warning is part of the behaviour, a LogCapture created
 * before the calls collects the lines to compare.
 */
#include "content/records/AudioModel.h"
#include "content/records/StageListData.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>

using namespace Korvo::Game;
using nlohmann::json;
using Quorlin::Platform::LogCapture;

namespace {

// The macro must expand to a string literal, since it is joined to the file name at compile time.
// If the file cannot be opened, the text stays empty and json::parse throws, so a missing data
// file shows up as an exception while the fixture is built, not as a failed expectation.
json LoadAnswer() {
    std::ifstream in(QUORLIN_TEST_DATA_DIR "/catalogue_answer.json");
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
}

class CatalogueAnswerTest : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each test, so the file is read again each time and a
    // test may change this value without affecting another.
    json answer = LoadAnswer();
    // Returns a copy, so a caller can alter the song while the answer stays whole. Both keys must
    // exist, because indexing a const json does not create them.
    json firstSong() const { return answer["items"][0]; }
};

TEST_F(CatalogueAnswerTest, ReadsEveryMemberByTheServersKeys) {
    const auto data = answer.get<StageListData>();
    ASSERT_TRUE(data.items);
    // Stops the test here on a wrong count, before front() is called on what might be an empty
    // list.
    ASSERT_EQ(data.items->size(), 2u);
    const AudioModel& song = data.items->front();
    EXPECT_EQ(song.aid, "a-100");
    EXPECT_EQ(song.genre, 4);
    // An optional equals a plain value only when it is set, so this checks presence and content
    // together.
    EXPECT_EQ(song.keywords, (std::vector<std::string>{"night", "夜"}));
    ASSERT_TRUE(song.restriction);
    EXPECT_EQ(song.restriction->unlockType, 1);
    EXPECT_FALSE(song.restriction->unlockStatus);
    ASSERT_TRUE(song.subMark);
    EXPECT_EQ(song.subMark->tag, 1);
    EXPECT_FALSE(song.normal);

    // Both levels are optional and must be set before the reference below is bound to the inner
    // one.
    ASSERT_TRUE(song.easy && song.easy->stage);
    const StageMetaModel& meta = *song.easy->stage;
    EXPECT_EQ(meta.sid, "s-100-1");
    EXPECT_EQ(meta.yid, "y-77");
    EXPECT_EQ(meta.artist, "Lumen Choir");
    EXPECT_EQ(meta.hp, 30);
    EXPECT_EQ(meta.title, "夜の歌");
    // 123456.5 needs 18 significant bits, so a float holds it exactly.
    EXPECT_FLOAT_EQ(meta.duration, 123456.5f);
    EXPECT_EQ(meta.difficulty, 1);
    EXPECT_EQ(meta.aid, "a-100");
    ASSERT_TRUE(meta.cover);
    EXPECT_EQ(meta.cover->width, 512);
    EXPECT_EQ(meta.cover->height, 256);
    EXPECT_EQ(meta.cover->uri, "/c/100.png");
    ASSERT_TRUE(meta.audition);
    EXPECT_EQ(meta.audition->start, 30000);
    EXPECT_EQ(meta.audition->end, 45000);
    ASSERT_TRUE(meta.beatmap && meta.beatmapData);
    EXPECT_EQ(meta.beatmap->url, "http://127.0.0.1:8080/files/s-100-1.bpm");
    EXPECT_EQ(meta.beatmap->size, 2048);
    EXPECT_EQ(meta.beatmap->md5, "0123456789abcdef0123456789abcdef");
    // "beatmap_data" is the music, under a key that differs from the field's name.
    EXPECT_EQ(meta.beatmapData->url, "http://127.0.0.1:8080/files/s-100-1.bpmd");
    EXPECT_EQ(meta.beatmapData->size, 3000000);
    EXPECT_EQ(meta.keywords, (std::vector<std::string>{"choir"}));
    ASSERT_TRUE(song.easy->achievement);
    EXPECT_EQ(song.easy->achievement->topProgress, 87);

    // The hard stage is the sparse one in the sample: its unset members show that optional parts
    // may be missing without the stage itself being dropped.
    ASSERT_TRUE(song.hard && song.hard->stage);
    EXPECT_FALSE(song.hard->achievement);
    EXPECT_FALSE(song.hard->stage->cover);
    EXPECT_FALSE(song.hard->stage->title);

    ASSERT_TRUE(data.filters);
    ASSERT_EQ(data.filters->size(), 3u);
    EXPECT_EQ((*data.filters)[1]._type, 2);
    EXPECT_EQ((*data.filters)[1].tag, 1);
}

TEST_F(CatalogueAnswerTest, MissingMembersKeepTheirDefaults) {
    const auto song = json::parse("{}").get<AudioModel>();
    EXPECT_EQ(song, AudioModel{});
    EXPECT_FALSE(song.aid);
    EXPECT_FALSE(song.keywords);
    EXPECT_EQ(song.genre, 0);
    // An explicit null counts as an absent key, for a plain number such as hp (which stays 0) as
    // well as for optional members.
    const auto meta = json::parse(R"({"sid": null, "hp": null, "cover": null})").get<StageMetaModel>();
    EXPECT_EQ(meta, StageMetaModel{});
}

TEST_F(CatalogueAnswerTest, WritesBackWithTheSameKeysAndWithoutNullMembers) {
    const auto data = answer.get<StageListData>();
    // Const matters here: indexing a non-const json would insert a missing key as null and so
    // change the object that the contains checks look at.
    const json written = data;
    EXPECT_EQ(written.get<StageListData>(), data);

    const json& song = written["items"][0];
    EXPECT_TRUE(song.contains("sub_mark"));
    EXPECT_FALSE(song.contains("subMark"));
    EXPECT_FALSE(song.contains("normal"));
    EXPECT_FALSE(song.contains("popularity"));
    // Only unset members are left out. A false or a zero is still written, as unlock_status shows
    // here and top_score below.
    EXPECT_EQ(song["restriction"], json::parse(R"({"unlock_type": 1, "unlock_status": false})"));
    const json& stage = song["easy"]["stage"];
    EXPECT_TRUE(stage.contains("beatmap_data"));
    EXPECT_FALSE(stage.contains("beatmapData"));
    EXPECT_EQ(song["easy"]["achievement"], json::parse(R"({"top_progress": 87, "top_score": 0})"));
    EXPECT_EQ(stage["title"], "夜の歌");
    const json& bare = song["hard"]["stage"];
    for (const char* nullMember : {"title", "artist", "cover", "audition", "beatmap", "beatmap_data", "keywords"}) {
        EXPECT_FALSE(bare.contains(nullMember)) << nullMember;
    }
    EXPECT_FALSE(song["hard"].contains("achievement"));
    EXPECT_EQ(written["filters"][2]["type"], 7);

    // The written text parses back byte-for-byte identical once more (UTF-8 kept).
    EXPECT_EQ(json::parse(written.dump()).get<StageListData>(), data);
}

// A value of the wrong type costs only that value: the field keeps its default and the rest of
// the song, and of the answer, is read as usual.
TEST_F(CatalogueAnswerTest, WrongTypeLeavesOnlyThatFieldAtItsDefault) {
    // One damaged value: where it sits inside the first song, what replaces it, and what must then
    // hold for the song that was read.
    struct Case {
        const char* pointer;
        json bad;
        std::function<bool(const AudioModel&)> holds;
    };
    // The explicit return type keeps this a reference; without it the lambda would return a copy.
    // It dereferences easy and its stage, so the "/easy" row, where easy ends up unset, must not
    // use it.
    const auto meta = [](const AudioModel& s) -> const StageMetaModel& { return *s.easy->stage; };
    // Types are matched strictly: 1 is not taken as a bool, true is not taken as a number, and
    // "30" is not converted. Numbers must also fit: 4294967296 is too large for 32 bits, 2.5 has a
    // fraction and 1e300 exceeds the float range, so each leaves 0.
    const Case cases[] = {
        {"/aid", 5, [](const AudioModel& s) { return !s.aid; }},
        {"/genre", "4", [](const AudioModel& s) { return s.genre == 0; }},
        {"/easy", "stage", [](const AudioModel& s) { return !s.easy && s.hard; }},
        {"/sub_mark", json::array(), [](const AudioModel& s) { return !s.subMark; }},
        {"/restriction/unlock_status", 1, [](const AudioModel& s) { return !s.restriction->unlockStatus; }},
        {"/restriction/unlock_type", true, [](const AudioModel& s) { return s.restriction->unlockType == 0; }},
        {"/keywords", json::array({"a", 3, nullptr, "b"}),
         [](const AudioModel& s) {
             // A list is filtered element by element: from "a", 3, null, "b" the two strings
             // remain, in their order.
             return s.keywords == std::vector<std::string>{"a", "b"};
         }},
        {"/easy/stage/hp", "30", [&](const AudioModel& s) { return meta(s).hp == 0 && meta(s).sid == "s-100-1"; }},
        {"/easy/stage/hp", 1e12, [&](const AudioModel& s) { return meta(s).hp == 0; }},
        {"/easy/stage/hp", 4294967296LL, [&](const AudioModel& s) { return meta(s).hp == 0; }},
        {"/easy/stage/hp", 2.5, [&](const AudioModel& s) { return meta(s).hp == 0; }},
        {"/easy/stage/duration", true, [&](const AudioModel& s) { return meta(s).duration == 0.0f; }},
        {"/easy/stage/duration", 1e300, [&](const AudioModel& s) { return meta(s).duration == 0.0f; }},
        {"/easy/stage/title", json::object(), [&](const AudioModel& s) { return !meta(s).title; }},
        {"/easy/stage/cover/urls", "http://127.0.0.1/x.png", [&](const AudioModel& s) { return !meta(s).cover->urls; }},
        {"/easy/stage/beatmap_data", json::array({1, 2}),
         [&](const AudioModel& s) { return !meta(s).beatmapData && meta(s).beatmap; }},
        {"/easy/achievement/top_progress", "87",
         [](const AudioModel& s) { return s.easy->achievement && s.easy->achievement->topProgress == 0; }},
    };
    for (const auto& c : cases) {
        // A new copy for each row, so that damage from one row does not carry over to the next.
        json doc = answer;
        doc["items"][0][json::json_pointer(c.pointer)] = c.bad;
        // Declared outside the macro below, which wraps its statement in a scope of its own.
        StageListData data;
        ASSERT_NO_THROW(data = doc.get<StageListData>()) << c.pointer;
        ASSERT_TRUE(data.items && data.items->size() == 2) << c.pointer;
        EXPECT_TRUE(c.holds(data.items->front())) << c.pointer << " = " << c.bad.dump();
        EXPECT_EQ((*data.items)[1].aid, "a-200") << c.pointer;
    }
}

TEST_F(CatalogueAnswerTest, AcceptsIntegralFloatsForIntegerFields) {
    json doc = firstSong();
    // The library stores 30.0 as a floating-point number. It is accepted because its value is
    // whole, while 2.5 in the table above is refused.
    doc["easy"]["stage"]["hp"] = 30.0;
    EXPECT_EQ(doc.get<AudioModel>().easy->stage->hp, 30);
}

TEST_F(CatalogueAnswerTest, ListElementsThatAreNotRecordsAreLeftOut) {
    json doc = answer;
    // The list becomes 5, a-100, a-200, null, "song". Dropping the three that are not objects
    // leaves two songs, with a-100 in front again.
    doc["items"].insert(doc["items"].begin(), json(5));
    doc["items"].push_back(nullptr);
    doc["items"].push_back("song");
    doc["filters"] = "not a list";
    const auto data = doc.get<StageListData>();
    ASSERT_TRUE(data.items);
    ASSERT_EQ(data.items->size(), 2u);
    EXPECT_EQ(data.items->front().aid, "a-100");
    EXPECT_FALSE(data.filters);
}

TEST_F(CatalogueAnswerTest, AnAnswerThatIsNotAnObjectFailsWithTheLibrarysTypeError) {
    // The outermost value is treated more strictly than a nested one: null as a member counts as
    // absent, but null as the whole answer throws.
    for (const char* text : {"[]", "5", "\"items\"", "null"}) {
        EXPECT_THROW(json::parse(text).get<StageListData>(), json::type_error) << text;
        EXPECT_THROW(json::parse(text).get<AudioModel>(), json::type_error) << text;
    }
}

TEST_F(CatalogueAnswerTest, ReadMapKeepsOnlySongEntries) {
    // Of the three entries only the object under "item" is a song; the number and the null are
    // skipped without an error. An array in place of the map gives an empty result and does not
    // throw.
    json data = {{"item", firstSong()}, {"count", 3}, {"other", nullptr}};
    const auto map = AudioModel::ReadMap(data);
    ASSERT_EQ(map.size(), 1u);
    EXPECT_EQ(map.at("item").aid, "a-100");
    EXPECT_TRUE(AudioModel::ReadMap(json::array()).empty());
}

class DifficultyTest : public ::testing::Test {
protected:
    // Fills only the slots asked for. Each stage gets a one-letter id, "e", "n" or "h", by which
    // the tests recognise it later.
    static AudioModel Song(bool easy, bool normal, bool hard) {
        AudioModel song;
        auto make = [](const char* sid) {
            StageModel s;
            s.stage = StageMetaModel{};
            s.stage->sid = sid;
            return s;
        };
        if (easy) song.easy = make("e");
        if (normal) song.normal = make("n");
        if (hard) song.hard = make("h");
        return song;
    }
    // Every stage passed in must have both its metadata and its sid set, as those built by Song
    // do; they are dereferenced unchecked.
    static std::vector<std::string> Sids(const std::vector<StageModel>& stages) {
        std::vector<std::string> out;
        for (const auto& s : stages)
            out.push_back(*s.stage->sid);
        return out;
    }
};

TEST_F(DifficultyTest, GetAllDifficultiesListsPresentStagesInOrder) {
    EXPECT_EQ(Sids(Song(true, true, true).GetAllDifficulties()), (std::vector<std::string>{"e", "n", "h"}));
    EXPECT_EQ(Sids(Song(false, false, true).GetAllDifficulties()), (std::vector<std::string>{"h"}));
    // A missing middle stage leaves no gap: easy and hard become neighbours.
    EXPECT_EQ(Sids(Song(true, false, true).GetAllDifficulties()), (std::vector<std::string>{"e", "h"}));
    EXPECT_TRUE(Song(false, false, false).GetAllDifficulties().empty());
}

TEST_F(DifficultyTest, ChooseStageModelForAnAbsentStageYieldsNoneWithoutALogLine) {
    LogCapture log;
    AudioModel song = Song(false, false, true);
    // An absent stage is an ordinary case, so the null result comes without a warning, unlike an
    // unknown difficulty.
    EXPECT_EQ(song.ChooseStageModelFor(BeatmapDifficulty::Easy), nullptr);
    EXPECT_EQ(song.ChooseStageModelFor(BeatmapDifficulty::Normal), nullptr);
    ASSERT_NE(song.ChooseStageModelFor(BeatmapDifficulty::Hard), nullptr);
    EXPECT_EQ(*song.ChooseStageModelFor(BeatmapDifficulty::Hard)->stage->sid, "h");
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(DifficultyTest, ChooseStageModelForGivesTheStageInPlace) {
    AudioModel song = Song(true, true, true);
    // The result points into the song itself, so writing through it changes song.normal. If a copy
    // were returned, the achievement would be lost and the next check would fail.
    song.ChooseStageModelFor(BeatmapDifficulty::Normal)->achievement = Achievement{64};
    ASSERT_TRUE(song.normal->achievement);
    EXPECT_EQ(song.normal->achievement->topProgress, 64);
}

TEST_F(DifficultyTest, ChooseStageModelForAnUnknownDifficultyLogsAndYieldsNone) {
    LogCapture log;
    // All three stages are present, so the null below can only come from the difficulty value, not
    // from an empty slot.
    const AudioModel song = Song(true, true, true);
    EXPECT_EQ(song.ChooseStageModelFor(static_cast<BeatmapDifficulty>(4)), nullptr);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"warning 这里可能有新的BeatmapDifficulty值"}));
}

TEST_F(DifficultyTest, CurrentDifficultyFallsBackToEasyAndLogsEveryTime) {
    struct Case {
        int32_t value;
        BeatmapDifficulty expected;
        bool logs;
    };
    const Case cases[] = {
        {1, BeatmapDifficulty::Easy, false}, {2, BeatmapDifficulty::Normal, false}, {3, BeatmapDifficulty::Hard, false},
        {0, BeatmapDifficulty::Easy, true},  {4, BeatmapDifficulty::Easy, true},    {-1, BeatmapDifficulty::Easy, true},
    };
    for (const auto& c : cases) {
        // Created inside the loop, so each row is compared with its own lines only.
        LogCapture log;
        StageMetaModel meta;
        meta.difficulty = c.value;
        EXPECT_EQ(meta.CurrentDifficulty(), c.expected) << c.value;
        // The second call shows that the warning is repeated and not limited to the first time:
        // value 4 gives Easy twice and two lines, value 2 gives Normal twice and none.
        EXPECT_EQ(meta.CurrentDifficulty(), c.expected) << c.value;
        const std::vector<std::string> expectedLines =
            c.logs ? std::vector<std::string>(2, "warning  warning 这里可能有其他的值") : std::vector<std::string>{};
        EXPECT_EQ(log.Lines(), expectedLines) << c.value;
    }
}

} // namespace
