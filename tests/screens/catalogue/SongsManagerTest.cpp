/*
 * Runs the song catalogue against a loopback HTTP server and checks its lists, filters,
 * suggestions, progress records and locally kept songs. A test sets the server's reply with
 * Answer, calls Load to fetch and run frames until a listener reports, then reads the lists. The
 * server handles requests on another thread, so the reply is guarded by a mutex and the hold flag
 * is atomic. Settings and service hooks are process-wide, so SetUp points them at this test's own
 * folder and server before anything is fetched.
 */
#include "screens/SongsManager.h"

#include "content/records/NewRecord.h"
#include "content/local/MyMusicStore.h"

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/SettingsStore.h"
#include "services/ServiceHooks.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace Korvo::Game;
using nlohmann::json;

// Wraps the stage data under a "stage" key, as an achievement belongs beside it and not inside.
// The sid joins the first two arguments: "a" with difficulty 3 gives "a-3".
json Stage(const std::string& aid, int difficulty, int genre, std::string title = "T") {
    return {{"stage",
             {{"sid", aid + "-" + std::to_string(difficulty)},
              {"aid", aid},
              {"difficulty", difficulty},
              {"genre", genre},
              {"title", std::move(title)},
              {"artist", "A"}}}};
}

// A song with an easy and a hard stage of `genre`; `unlocked` gives it a restriction.
json Song(const std::string& aid, int genre = 1, bool unlocked = false, int tag = 0) {
    // There is no normal stage, which later tests rely on when they ask for one and expect null.
    json song = {{"aid", aid}, {"genre", genre}, {"easy", Stage(aid, 1, genre)}, {"hard", Stage(aid, 3, genre)}};
    // Each song built here has a restriction and the flag only sets its status, so a song is
    // locked unless the caller says otherwise.
    song["restriction"] = {{"unlock_type", 1}, {"unlock_status", unlocked}};
    if (tag) song["sub_mark"] = {{"tag", tag}};
    return song;
}

// Status 1 marks success; the failure cases below send 0 in its place.
std::string Envelope(const json& data) {
    return json{{"status", 1}, {"data", data}, {"err_msg", ""}}.dump();
}

// A catalogue host on loopback whose list answer the test sets, and a settings store of its own.
class SongsManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart and the counter keeps the tests of one run
        // apart, so no two share a settings folder.
        static std::atomic<int> serial{0};
        _dir = fs::temp_directory_path() /
               ("quorlin-songs-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        fs::create_directories(_dir);
        Quorlin::Platform::SettingsStore::Instance().Open(_dir);
        server = std::make_unique<Quorlin::Testing::TestHttpServer>(
            [this](httplib::Server& s, Quorlin::Testing::TestHttpServer& self) {
                s.Get("/quorlin/stage/list", [this, &self](const httplib::Request&, httplib::Response& res) {
                    // Waits before taking the lock. Holding the mutex here would block Answer on
                    // the test's thread until the release.
                    if (hold) self.HoldUntilReleased();
                    std::lock_guard lock(_mutex);
                    res.status = status;
                    res.set_content(body, "application/json");
                });
            });
        ASSERT_TRUE(server->Started());
        Korvo::Utility::ServiceHooks hooks;
        hooks.udid = [] { return std::string("udid-1"); };
        // Only the API host is supplied, and other keys read as unset. The address comes from the
        // running server, so the hooks follow the check that it started.
        hooks.setting = [this](std::string_view key) -> std::optional<std::string> {
            if (key == "quorlin.api_host") return server->BaseUrl();
            return std::nullopt;
        };
        Korvo::Utility::ServiceHooks::Install(std::move(hooks));
        songs.FetchedHandler.AddListener([this] { ++fetched; });
        songs.FetchFailureHandler.AddListener([this] { ++failed; });
    }
    void TearDown() override {
        // The order matters. A held request must be let go or the load can't finish, and the load
        // must finish while the server, the hooks and this fixture's listeners still exist.
        server->Release();
        backend.RunUntil([this] { return !songs.isLoading; }, 20'000'000);
        server.reset();
        Korvo::Utility::ServiceHooks::Reset();
        std::error_code ec;
        // The overload with an error code doesn't throw, so a folder that can't be deleted won't
        // fail the test.
        fs::remove_all(_dir, ec);
    }
    void Answer(std::string text, int httpStatus = 200) {
        std::lock_guard lock(_mutex);
        body = std::move(text);
        status = httpStatus;
    }
    // Fetches and runs frames until a handler reports.
    void Load() {
        // Counts both outcomes, so a failed load ends the wait as well and the caller must check
        // which one it got.
        const int before = fetched + failed;
        songs.Fetch();
        // Frames are virtual while the request takes real time, so the limit is a very large frame
        // count and not a meaningful duration.
        ASSERT_TRUE(backend.RunUntil([&] { return fetched + failed > before; }, 20'000'000));
    }
    int ListRequests() {
        int n = 0;
        for (const auto& r : server->Requests())
            if (r.path == "/quorlin/stage/list") ++n;
        return n;
    }
    std::vector<std::string> Aids(const AudioModelList& list) const {
        std::vector<std::string> out;
        for (const auto& s : list)
            out.push_back(s->aid.value_or("?"));
        return out;
    }

    // Declared before songs and so destroyed after it.
    Quorlin::Platform::HeadlessBackend backend{60.0};
    std::unique_ptr<Quorlin::Testing::TestHttpServer> server;
    std::mutex _mutex;
    std::string body;
    int status = 200;
    // Atomic because the request handler reads it before it takes the mutex.
    std::atomic<bool> hold{false};
    SongsManager songs;
    int fetched = 0, failed = 0;
    fs::path _dir;
};

TEST_F(SongsManagerTest, ALoadFillsTheCatalogueTheMainListAndTheFilters) {
    // Set before the load, so the main list is built with "b" in front while the catalogue itself
    // keeps the server's order.
    songs.SetRecommendedSongAid("b");
    Answer(Envelope({{"items", {Song("a"), Song("b"), Song("c")}},
                     {"filters", {{{"id", "1"}, {"type", 1}, {"title", "Pop"}, {"genre", 1}}}}}));
    Load();
    EXPECT_EQ(fetched, 1);
    EXPECT_FALSE(songs.HasError);
    EXPECT_EQ(Aids(songs.audioModels), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Aids(*songs.mainAudioModels), (std::vector<std::string>{"b", "a", "c"}));
    // The server sent one filter; the one for all songs is put before it.
    ASSERT_EQ(songs.filterModels->size(), 2u);
    EXPECT_EQ(songs.filterModels->front(), FilterModel::AllFilter());
    // The lists share their songs: an unlock through one shows through the other.
    songs.mainAudioModels->front()->restriction->unlockStatus = true;
    // Index 1 is "b", the same object that leads the main list.
    EXPECT_TRUE(songs.audioModels[1]->restriction->unlockStatus);
}

TEST_F(SongsManagerTest, ASecondFetchWhileLoadingSendsNothing) {
    Answer(Envelope({{"items", {Song("a")}}}));
    hold = true;
    songs.Fetch();
    // Makes sure the first request has reached the server, so the second Fetch meets a load that
    // is truly in flight.
    ASSERT_TRUE(server->WaitForEvent("request:/quorlin/stage/list"));
    songs.Fetch();
    EXPECT_TRUE(songs.isLoading);
    // Cleared before the release, so that a second request, had one been sent, would be answered
    // and counted instead of held.
    hold = false;
    server->Release();
    ASSERT_TRUE(backend.RunUntil([&] { return fetched + failed > 0; }, 20'000'000));
    // A few more frames give a second report time to arrive before the counts are checked.
    backend.RunFrames(5);
    EXPECT_EQ(fetched + failed, 1);
    EXPECT_EQ(ListRequests(), 1);
}

TEST_F(SongsManagerTest, NullItemsKeepTheCatalogueAndFiltersComeFromTheLastAnswerWithSome) {
    Answer(Envelope({{"items", {Song("a"), Song("b")}}, {"filters", {{{"id", "7"}, {"type", 2}, {"tag", 1}}}}}));
    Load();
    // Keeping this pointer keeps the old list alive, so a new list can't take its address and the
    // comparison below means something.
    const auto firstMain = songs.mainAudioModels;
    // Null items count as a successful load with nothing new. An answer without the items key is a
    // failure, as the next test shows.
    Answer(Envelope({{"items", nullptr}}));
    Load();
    EXPECT_EQ(fetched, 2);
    EXPECT_FALSE(songs.HasError);
    EXPECT_EQ(Aids(songs.audioModels), (std::vector<std::string>{"a", "b"}));
    EXPECT_NE(songs.mainAudioModels, firstMain) << "every refresh makes a new main list";
    // This answer brings no filters, so the one with id 7 from the first answer stays, behind the
    // filter for all songs.
    Answer(Envelope({{"items", {Song("c")}}}));
    Load();
    ASSERT_EQ(songs.filterModels->size(), 2u);
    EXPECT_EQ((*songs.filterModels)[0].id, "-9999");
    EXPECT_EQ((*songs.filterModels)[1].id, "7");
}

TEST_F(SongsManagerTest, FailedLoadsKeepTheLastCatalogue) {
    Answer(Envelope({{"items", {Song("a")}}}));
    Load();
    struct Case {
        std::string body;
        int status;
        const char* why;
    };
    // The first case has a valid body with song "z", so its HTTP status alone must reject it. The
    // last one opens 200,000 nested arrays and has to end as an ordinary failure. After each of
    // them the catalogue must still hold only "a".
    const Case cases[] = {
        {Envelope({{"items", {Song("z")}}}), 500, "server error"},
        {"<html>busy</html>", 200, "not JSON"},
        {R"([1,2,3])", 200, "not an envelope"},
        {R"({"status":0,"data":null,"err_msg":"down"})", 200, "failure status"},
        {Envelope({{"filters", json::array()}}), 200, "no items"},
        {Envelope(json::array()), 200, "data not an object"},
        {Envelope({{"items", "many"}}), 200, "items not a list"},
        {std::string(200000, '['), 200, "nested too deeply"},
    };
    for (const auto& c : cases) {
        const int failedBefore = failed;
        Answer(c.body, c.status);
        Load();
        EXPECT_EQ(failed, failedBefore + 1) << c.why;
        EXPECT_TRUE(songs.HasError) << c.why;
        EXPECT_FALSE(songs.isLoading) << c.why;
        EXPECT_EQ(Aids(songs.audioModels), (std::vector<std::string>{"a"})) << c.why;
    }
    // Still 1 from the load before the loop: no failing case also reported success.
    EXPECT_EQ(fetched, 1);
    // A failed load can be started again.
    Answer(Envelope({{"items", {Song("b")}}}));
    Load();
    EXPECT_FALSE(songs.HasError);
    EXPECT_EQ(Aids(songs.audioModels), (std::vector<std::string>{"b"}));
}

TEST_F(SongsManagerTest, HandlersCanBeReplacedAndAdded) {
    int mine = 0, extra = 0;
    // Replaces what was registered before, including the fixture's counter; the listener added on
    // the next line joins the new one.
    songs.SetFetchedHandler([&] { ++mine; });
    songs.FetchedHandler.AddListener([&] { ++extra; });
    // An empty list is a valid answer, so the fetched handler runs and not the failure one.
    Answer(Envelope({{"items", json::array()}}));
    // Load can't be used here, as it waits for a counter whose listener has just been replaced.
    songs.Fetch();
    ASSERT_TRUE(backend.RunUntil([&] { return mine > 0; }, 20'000'000));
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(fetched, 0) << "the replaced listener is gone";
}

TEST_F(SongsManagerTest, BadEntriesAreHandledAsAPlayerWouldExpect) {
    json noStages = {{"aid", "empty"}, {"genre", 1}};
    json bare = {{"aid", "bare"}, {"easy", {{"stage", {{"sid", "s"}, {"difficulty", 5}}}}}};
    // Three of these six stay: the first "a", "empty" and "bare". With the 500 songs added below,
    // the catalogue comes to 503.
    json items = {Song("a"), Song("a", 2), noStages, bare, 42, "x"};
    for (int i = 0; i < 500; ++i) {
        json s = Song("long" + std::to_string(i));
        s["easy"]["stage"]["title"] = std::string(200, 'x');
        items.push_back(s);
    }
    // Of the two filters the bare 3 is dropped and the one of type 7 is kept, which with the
    // filter for all songs makes two.
    Answer(Envelope({{"items", items}, {"filters", {{{"id", "odd"}, {"type", 7}}, 3}}}));
    Load();
    ASSERT_FALSE(songs.HasError);
    // A second entry of a song and entries that are not records are left out; the rest stay.
    ASSERT_EQ(songs.audioModels.size(), 503u);
    EXPECT_EQ(Aids(songs.audioModels)[0], "a");
    // The second "a" had genre 2, so genre 1 shows that the first entry wins.
    EXPECT_EQ(songs.audioModels[0]->genre, 1);
    EXPECT_EQ(Aids(songs.audioModels)[1], "empty");
    // A filter of an unknown type shows every song.
    ASSERT_EQ(songs.filterModels->size(), 2u);
    // Compares the list objects, not their contents: the unknown type hands back the main list
    // itself.
    EXPECT_EQ(songs.GetSonglistBy((*songs.filterModels)[1]), songs.mainAudioModels);
    // A song without difficulties is never suggested; difficulty 5 is kept and read as easy.
    EXPECT_EQ(songs.audioModels[2]->easy->stage->CurrentDifficulty(), BeatmapDifficulty::Easy);
    StageModel current;
    current.stage = StageMetaModel{};
    current.stage->aid = "long0";
    // No song has genre 99, so the suggestions can't come from a matching genre and must be drawn
    // from the rest, where "empty" stands.
    current.stage->genre = 99;
    for (const auto& s : songs.RecommendedAudioModelsFor(&current))
        EXPECT_NE(s->aid, "empty");
}

TEST_F(SongsManagerTest, FiltersNarrowTheMainList) {
    Answer(Envelope({{"items", {Song("a", 1, false, 1), Song("b", 2), Song("c", 1), Song("d", 2, false, 1)}}}));
    Load();
    EXPECT_EQ(songs.GetSonglistBy(FilterModel::AllFilter()), songs.MainSongModels());
    FilterModel tag;
    // The type decides which field is matched: 2 compares the tag and 1, further down, the genre.
    // The results keep the order of the main list.
    tag._type = 2;
    tag.tag = 1;
    EXPECT_EQ(Aids(*songs.GetSonglistBy(tag)), (std::vector<std::string>{"a", "d"}));
    FilterModel genre;
    genre._type = 1;
    genre.genre = 2;
    EXPECT_EQ(Aids(*songs.GetSonglistBy(genre)), (std::vector<std::string>{"b", "d"}));
}

TEST_F(SongsManagerTest, TheRecommendedIdIsStoredAndAnUnknownOneKeepsServerOrder) {
    // Written straight to the store and not through the setter, so the manager must read the
    // stored value to see it.
    Quorlin::Platform::SettingsStore::Instance().SetString(SongsManager::RECOMMENDED_AID_KEY, "nobody");
    Answer(Envelope({{"items", {Song("a"), Song("b")}}}));
    Load();
    EXPECT_EQ(songs.RecommendedSongAid(), "nobody");
    EXPECT_EQ(Aids(*songs.mainAudioModels), (std::vector<std::string>{"a", "b"}));
    // The setter stores the id and also reorders the main list at once, with no load between.
    songs.SetRecommendedSongAid("b");
    EXPECT_EQ(Quorlin::Platform::SettingsStore::Instance().GetString(SongsManager::RECOMMENDED_AID_KEY), "b");
    EXPECT_EQ(Aids(*songs.mainAudioModels), (std::vector<std::string>{"b", "a"}));
}

TEST_F(SongsManagerTest, SuggestionsGoSameGenreLockedFirstAndStopAtTen) {
    // One same-genre locked song, three same-genre unlocked, twenty of other genres (half locked).
    json items = {Song("played", 5), Song("u1", 5, true), Song("l1", 5, false), Song("u2", 5, true),
                  Song("u3", 5, true)};
    // Odd numbers are unlocked, so the locked songs here are o0, o2, o4 and so on.
    for (int i = 0; i < 20; ++i)
        items.push_back(Song("o" + std::to_string(i), 6, i % 2 == 1));
    // Its own genre matches, its first difficulty's does not: it counts as another genre.
    json mixed = Song("mixed", 5, false);
    // Were it judged by its own genre 5, this locked song would stand near l1. Counted under genre
    // 6 it comes after the ten locked "o" songs and falls past the limit.
    mixed["easy"]["stage"]["genre"] = 6;
    mixed["hard"]["stage"]["genre"] = 6;
    items.push_back(mixed);
    Answer(Envelope({{"items", items}}));
    Load();
    StageModel current;
    current.stage = StageMetaModel{};
    current.stage->aid = "played";
    current.stage->genre = 5;
    const auto result = songs.RecommendedAudioModelsFor(&current);
    // Genre ranks before the lock: l1, then the three unlocked songs of genre 5, then six locked
    // ones of the other genre to make ten. The song just played is left out.
    EXPECT_EQ(Aids(result), (std::vector<std::string>{"l1", "u1", "u2", "u3", "o0", "o2", "o4", "o6", "o8", "o10"}));
    // Asking for suggestions has a side effect: the first one is stored as the recommended id and
    // moves to the front of the main list.
    EXPECT_EQ(songs.RecommendedSongAid(), "l1");
    EXPECT_EQ(songs.mainAudioModels->front()->aid, "l1");

    // No current stage, or a catalogue of the played song alone: nothing, and the id stays.
    EXPECT_TRUE(songs.RecommendedAudioModelsFor(nullptr).empty());
    Answer(Envelope({{"items", {Song("played", 5)}}}));
    Load();
    // The only song is the one being played, so the result is empty, and an empty result must not
    // overwrite the stored id.
    EXPECT_TRUE(songs.RecommendedAudioModelsFor(&current).empty());
    EXPECT_EQ(songs.RecommendedSongAid(), "l1");
}

TEST_F(SongsManagerTest, ProgressOnlyEverRisesInTheSharedEntry) {
    Answer(Envelope({{"items", {Song("a")}}}));
    Load();
    // A stage of its own, not the catalogue's object. The aid and the difficulty, 3 for hard, are
    // what lead to the entry to update.
    StageModel played;
    played.stage = StageMetaModel{};
    played.stage->aid = "a";
    played.stage->difficulty = 3;
    struct Case {
        int progress;
        int best;
    };
    // The cases build on each other, so their order matters. A best of -1 stands for no record:
    // progress 0 creates none, 60 creates it, 40 and -5 leave it at 60, and 90 raises it.
    const Case cases[] = {{0, -1}, {60, 60}, {40, 60}, {-5, 60}, {90, 90}};
    for (const auto& c : cases) {
        ResultSummary summary;
        summary.progress = c.progress;
        songs.RefreshStageModel(played, summary);
        const auto& achievement = songs.mainAudioModels->front()->hard->achievement;
        if (c.best < 0) {
            EXPECT_FALSE(achievement.has_value());
        } else {
            ASSERT_TRUE(achievement.has_value());
            EXPECT_EQ(achievement->topProgress, c.best) << c.progress;
        }
    }
    // Only the hard stage was played, so the easy one of the same song must stay without a record.
    EXPECT_FALSE(songs.audioModels[0]->easy->achievement.has_value());

    // The stage handed to a play lives in the song: what the play records is the catalogue's.
    const auto shared = SongsManager::SharedStage(songs.audioModels[0], BeatmapDifficulty::Hard);
    ASSERT_NE(shared, nullptr);
    // Compares addresses: the stage handed out is the song's own field and not a copy.
    EXPECT_EQ(shared.get(), &*songs.audioModels[0]->hard);
    // Song builds only easy and hard, so normal gives null and the full set has two stages.
    EXPECT_EQ(SongsManager::SharedStage(songs.audioModels[0], BeatmapDifficulty::Normal), nullptr);
    EXPECT_EQ(SongsManager::SharedStages(songs.audioModels[0]).size(), 2u);
    ResultSummary best;
    best.progress = 100;
    songs.RefreshStageModel(*shared, best);
    EXPECT_EQ(shared->achievement->topProgress, 100);
}

TEST_F(SongsManagerTest, ANewBestShowsTheNewRecordAndTheSecondEqualPlayDoesNot) {
    Answer(Envelope({{"items", {Song("a")}}}));
    Load();
    const auto stage = SongsManager::SharedStage(songs.audioModels[0], BeatmapDifficulty::Hard);
    ASSERT_NE(stage, nullptr);
    struct Case {
        int score;
        bool newRecord;
    };
    // Each play measured against the best before it, which the play then raises: the first play
    // of the difficulty, a better one, the same again, a worse one, a better one at last.
    const Case plays[] = {{120, true}, {150, true}, {150, false}, {90, false}, {151, true}};
    for (const auto& play : plays) {
        ResultSummary summary;
        summary.score = play.score;
        summary.maxScore = 300;
        // Held constant, so that only the score differs from play to play.
        summary.progress = 100;
        // Taken before the refresh below raises the best. Read afterwards, a new best of 150 would
        // be compared with itself and never count as a record.
        const auto before = stage->achievement;
        EXPECT_EQ(NewRecord::Shows(before, summary.score), play.newRecord) << play.score;
        songs.RefreshStageModel(*stage, summary);
    }
    EXPECT_EQ(stage->achievement->topScore, 151);
}

} // namespace

namespace {

// A song kept in My music under `root`; its charts are never parsed here.
std::string KeepSong(const fs::path& root, const std::string& title) {
    MyMusicCharts charts;
    charts.title = title;
    charts.artist = "Me";
    charts.lengthMs = 30000;
    charts.bpm = 120;
    // Plain text in place of audio is enough, since no test here plays the song.
    charts.mp3 = Quorlin::Platform::ToBytes("music of " + title);
    charts.easy = charts.normal = charts.hard = "{}";
    // The store assigns the id, so callers need the returned value to find the song again.
    return MyMusicStore(root).Add(charts).aid;
}

} // namespace

TEST_F(SongsManagerTest, MyMusicJoinsTheListsAndItsFilterWhileItHoldsASong) {
    const fs::path root = _dir / "my_music";
    // Set before the load, which is when the lists first take the local songs in. It lies inside
    // the test's folder and goes with it in TearDown.
    songs.myMusicRoot = root;
    Answer(Envelope({{"items", {Song("a", 1, false, 1)}},
                     {"filters", {{{"id", "1"}, {"type", 1}, {"title", "Pop"}, {"genre", 1}}}}}));
    Load();
    // An empty store: no category of its own.
    EXPECT_EQ(Aids(songs.audioModels), (std::vector<std::string>{"a"}));
    ASSERT_EQ(songs.filterModels->size(), 2u);

    const std::string mine = KeepSong(root, "Wires");
    // The server's answer is unchanged, so whatever is new in the lists comes from the store. The
    // local song goes after the server's.
    Load();
    EXPECT_EQ(Aids(songs.audioModels), (std::vector<std::string>{"a", mine}));
    EXPECT_EQ(Aids(*songs.mainAudioModels), (std::vector<std::string>{"a", mine}));
    // All songs, the server's "Pop" and the local category, in that order.
    ASSERT_EQ(songs.filterModels->size(), 3u);
    EXPECT_EQ(songs.filterModels->front().id, "-9999");
    EXPECT_EQ(songs.filterModels->back().title, "My music");
    const auto category = songs.GetSonglistBy(songs.filterModels->back());
    ASSERT_EQ(Aids(*category), (std::vector<std::string>{mine}));
    const auto stage = SongsManager::SharedStage(category->front(), BeatmapDifficulty::Hard);
    ASSERT_NE(stage, nullptr);
    // Local stages join the id and the difficulty's name with an underscore, unlike the "a-3" form
    // this file gives to server stages.
    EXPECT_EQ(stage->stage->sid, mine + "_hard");
    // The "new" tag filter does not pick up the player's songs.
    FilterModel fresh;
    fresh._type = 2;
    fresh.tag = 1;
    EXPECT_EQ(Aids(*songs.GetSonglistBy(fresh)), (std::vector<std::string>{"a"}));

    // A refresh that changes no filter keeps the filter list object a screen may hold.
    const auto filters = songs.filterModels;
    songs.RefreshMainSonglist();
    // Compares the pointers: the list object itself must survive, in contrast to the main list,
    // which a load replaces.
    EXPECT_EQ(songs.filterModels, filters);

    // A refresh keeps the song's object, so a play's progress stays with it.
    ResultSummary summary;
    summary.progress = 70;
    songs.RefreshStageModel(*stage, summary);
    songs.RefreshMainSonglist();
    // The category list was taken before the refresh, so equal addresses show that the song was
    // reused and not read anew from disk as another object.
    EXPECT_EQ(songs.audioModels.back().get(), category->front().get());
    EXPECT_EQ(songs.audioModels.back()->hard->achievement->topProgress, 70);

    // Removed: gone from the lists and the filters at the next refresh, without a catalogue load.
    ASSERT_TRUE(MyMusicStore(root).Remove(mine));
    songs.RefreshMainSonglist();
    EXPECT_EQ(Aids(songs.audioModels), (std::vector<std::string>{"a"}));
    EXPECT_EQ(Aids(*songs.mainAudioModels), (std::vector<std::string>{"a"}));
    // With its last song gone the local category goes too, which leaves the filter for all songs
    // and "Pop".
    EXPECT_EQ(songs.filterModels->size(), 2u);
}

TEST_F(SongsManagerTest, MyMusicIsThereBeforeAnyCatalogueLoadAndAServerSongKeepsItsId) {
    const fs::path root = _dir / "my_music";
    const std::string mine = KeepSong(root, "Offline");
    // Nothing is fetched before the refresh below, so the lists can only be filled from this
    // folder.
    songs.myMusicRoot = root;
    // Offline: the catalogue never loaded, the player's songs are listed all the same.
    songs.RefreshMainSonglist();
    EXPECT_EQ(Aids(songs.audioModels), (std::vector<std::string>{mine}));
    // The filter for all songs and the local category; no server has sent others yet.
    ASSERT_EQ(songs.filterModels->size(), 2u);
    EXPECT_EQ(songs.filterModels->front().id, "-9999");

    // A server entry of the same id shows once: the server's.
    Answer(Envelope({{"items", {Song(mine, 4)}}}));
    Load();
    ASSERT_EQ(songs.audioModels.size(), 1u);
    // KeepSong sets no genre, so the 4 given to the server's entry tells which of the two was
    // kept.
    EXPECT_EQ(songs.audioModels[0]->genre, 4);
}
