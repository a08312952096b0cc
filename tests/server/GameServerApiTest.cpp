// The endpoints' main paths against a real server on loopback.
#include "ServerFixture.h"

#include "server/DefaultAdConfig.h"
#include "server/ServerDatabase.h"

#include <regex>

using namespace ServerTest;

TEST_F(ServerFixture, CatalogueListCarriesItemsFiltersAndAbsoluteContentUrls) {
    StartServer();
    const Json data = Data(Get(Signed("/quorlin/stage/list")));
    ASSERT_EQ(data["items"].size(), 2u);
    EXPECT_EQ(data["filters"], Json::array({{{"id", "g3"}, {"type", 1}, {"title", "Rock"}, {"tag", 0}, {"genre", 3}}}));

    const Json& easy = (*Song(data, "a1"))["easy"]["stage"];
    const std::string base = server->BaseUrl();
    EXPECT_EQ(easy["beatmap"]["url"], base + "/files/song1.bpm");
    EXPECT_EQ(easy["beatmap_data"]["url"], base + "/files/song1.bpmd");
    // Relative cover addresses are published too; absolute ones stay as written.
    EXPECT_EQ(easy["cover"]["urls"], Json::array({base + "/files/covers/a1.png", "https://img.example/elsewhere.png"}));
    EXPECT_EQ((*Song(data, "a1"))["restriction"]["unlock_status"], false);
    // The song's stage carries no achievement member at all until there is a result to show; it is
    // left out, not sent as zero.
    EXPECT_FALSE(easy.contains("achievement"));
}

TEST_F(ServerFixture, PublicUrlReplacesTheBoundAddressInCatalogueUrls) {
    auto config = Config();
    // Host and port both differ from the address the server is bound to, so an address still built
    // from BaseUrl() would be noticed.
    config.publicUrl = "http://content.test:8080";
    StartServer(config);
    const Json data = Data(Get(Signed("/quorlin/stage/list")));
    EXPECT_EQ((*Song(data, "a2"))["normal"]["stage"]["beatmap"]["url"], "http://content.test:8080/files/song2.bpm");
}

// The main list's path and the older one do the same.
class UnlockRouteTest : public ServerFixture, public ::testing::WithParamInterface<const char*> {};

INSTANTIATE_TEST_SUITE_P(Paths, UnlockRouteTest, ::testing::Values("/quorlin/song/unlock", "/quorlin/stage/unlocking"));

TEST_P(UnlockRouteTest, UnlockShowsInTheListOfThatDeviceOnly) {
    StartServer();
    const Json unlocked = Data(PostJson(Signed(GetParam(), "dev-A"), {{"reason", "ad"}, {"aid", "a1"}}));
    EXPECT_EQ(unlocked, Json({{"aid", "a1"}, {"unlock_status", true}}));

    const Json mine = Data(Get(Signed("/quorlin/stage/list", "dev-A")));
    const Json theirs = Data(Get(Signed("/quorlin/stage/list", "dev-B")));
    // An empty device id is allowed for reading the list. It gets the plain catalogue, where the
    // song is still locked.
    const Json anonymous = Data(Get(Signed("/quorlin/stage/list", "")));
    EXPECT_EQ((*Song(mine, "a1"))["restriction"]["unlock_status"], true);
    EXPECT_EQ((*Song(theirs, "a1"))["restriction"]["unlock_status"], false);
    EXPECT_EQ((*Song(anonymous, "a1"))["restriction"]["unlock_status"], false);
    // A free song gets no restriction from an unlock.
    EXPECT_FALSE(Song(mine, "a2")->contains("restriction"));
    // Stage info personalises the same way.
    EXPECT_EQ(
        Data(Get(Signed("/quorlin/stage/info", "dev-A", {{"aid", "a1"}})))["item"]["restriction"]["unlock_status"],
        true);
}

TEST_P(UnlockRouteTest, UnlockNeedsAKnownSongAndADevice) {
    StartServer();
    // An unknown song is 404, whereas a missing device id or a missing aid is a malformed request
    // and answers 400.
    ExpectFailure(PostJson(Signed(GetParam()), {{"reason", "ad"}, {"aid", "nope"}}), 404);
    ExpectFailure(PostJson(Signed(GetParam(), ""), {{"reason", "ad"}, {"aid", "a1"}}), 400);
    ExpectFailure(PostJson(Signed(GetParam()), {{"reason", "ad"}}), 400);
}

// The aid is fixed to a1, so only sids of that song's stages make a valid report. The client_id
// names one play: the server counts a play once, so tests that need several plays must pass
// different ids.
Json Report(const std::string& sid, int progress, const std::string& clientId) {
    return {{"client_id", clientId},
            {"sid", sid},
            {"aid", "a1"},
            {"progress", progress},
            {"score", 120},
            {"perfect", 30},
            {"great", 5},
            {"good", 2},
            {"miss", 1},
            {"has_full_combo", false},
            {"blood", 60},
            {"full_score", 300},
            {"raids", {"a2"}}};
}

TEST_F(ServerFixture, ReportedBestProgressBecomesTheAchievement) {
    StartServer();
    // Each report is a request of its own, signed afresh.
    auto report = [this](Json body) {
        body["replay"] = kSomeReplay;
        return PostJson(ReportTarget(body), body);
    };
    // The answer gives the best so far and not the play just sent: 40, then 75, then still 75
    // after a play of 60.
    EXPECT_EQ(Data(report(Report("s1h", 40, "play-1")))["achievement"]["top_progress"], 40);
    EXPECT_EQ(Data(report(Report("s1h", 75, "play-2")))["achievement"]["top_progress"], 75);
    // A worse play leaves the best as it was.
    EXPECT_EQ(Data(report(Report("s1h", 60, "play-3")))["achievement"]["top_progress"], 75);
    // The catalogue counts verified results only.
    EXPECT_FALSE((*Song(Data(Get(Signed("/quorlin/stage/list", "dev-A"))), "a1"))["hard"].contains("achievement"));
    // Up to here the reports are pending. The answer to a report already counts them while the
    // list does not; once they are settled, the list shows them as well.
    SettlePendingAsVerified();

    const Json mine = Data(Get(Signed("/quorlin/stage/list", "dev-A")));
    // All three plays had a score of 120, so that is the top score, next to the best progress of
    // 75.
    EXPECT_EQ((*Song(mine, "a1"))["hard"]["achievement"], Json({{"top_progress", 75}, {"top_score", 120}}));
    // s1h is the hard stage. An achievement belongs to one stage, so the easy one of the same song
    // stays without.
    EXPECT_FALSE((*Song(mine, "a1"))["easy"].contains("achievement"));
    const Json theirs = Data(Get(Signed("/quorlin/stage/list", "dev-B")));
    EXPECT_FALSE((*Song(theirs, "a1"))["hard"].contains("achievement"));
    EXPECT_EQ(Data(Get(Signed("/quorlin/stage/info", "dev-A",
                              {{"aid", "a1"}})))["item"]["hard"]["achievement"]["top_progress"],
              75);
}

TEST_F(ServerFixture, ARepeatedReportOfOnePlayCountsOnce) {
    StartServer();
    Data(PostJson(ReportTarget(Report("s1e", 30, "play-1")), Report("s1e", 30, "play-1")));
    // The game resends (signed afresh) a report whose answer it did not get; the copy must not
    // count as a new play.
    Json copy = Report("s1e", 99, "play-1");
    copy["score"] = 200;
    const Json answer = Data(PostJson(ReportTarget(copy), copy));
    EXPECT_EQ(answer["achievement"], Json({{"top_progress", 30}, {"top_score", 120}}));
}

TEST_F(ServerFixture, MalformedReportsAreRefused) {
    StartServer();
    struct Case {
        const char* name;
        Json body;
        int http;
    };
    Json wrongAid = Report("s1e", 10, "x");
    // s1e is a stage of a1, so the report contradicts itself although both ids exist in the
    // catalogue.
    wrongAid["aid"] = "a2";
    Json noProgress = Report("s1e", 10, "x");
    noProgress.erase("progress");
    Json textProgress = Report("s1e", 10, "x");
    textProgress["progress"] = "50";
    Json badRaids = Report("s1e", 10, "x");
    badRaids["raids"] = {1, 2};
    Json hugeScore = Report("s1e", 10, "x");
    // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number can hold. Cut
    // down to 32 bits it would become a harmless 0, so the range has to be checked before the
    // value is narrowed.
    hugeScore["score"] = 4294967296LL;
    const Case cases[] = {
        {"unknown stage", Report("zzz", 10, "x"), 404},
        {"aid of another song", wrongAid, 400},
        {"no progress", noProgress, 400},
        {"progress as text", textProgress, 400},
        {"progress over 100", Report("s1e", 101, "x"), 400},
        {"negative progress", Report("s1e", -1, "x"), 400},
        {"raids not strings", badRaids, 400},
        {"score beyond 32 bits", hugeScore, 400},
    };
    for (const auto& c : cases)
        ExpectFailure(PostJson(Signed("/quorlin/result/report"), c.body), c.http, c.name);
    // None of the refused reports may leave a trace. Several of them name a real stage, so a
    // result stored before the checks were complete would show up here.
    EXPECT_TRUE(server->Database().BestProgress("dev-A").empty());
}

TEST_F(ServerFixture, DeviceIdIsIssuedOnceAndKept) {
    const std::string db = DatabaseFor(root / "server.db");
    auto config = Config();
    // The same config is used for both starts, so the second server opens the database the first
    // one wrote. That is what lets the ids outlive the restart.
    config.databasePath = db;
    StartServer(config);

    const Json first = Data(Get(Signed("/common/unique_device_id", "", {{"afuid", "af-1"}})));
    // regex_match has to cover the whole string, so this also fixes the length at exactly 32
    // lower-case hex digits.
    const std::regex hex32("[0-9a-f]{32}");
    ASSERT_TRUE(std::regex_match(first["unique_device_id"].get<std::string>(), hex32)) << first;
    ASSERT_TRUE(std::regex_match(first["auid"].get<std::string>(), hex32)) << first;
    EXPECT_NE(first["unique_device_id"], first["auid"]);
    EXPECT_EQ(first["shms"], true);

    const std::string udid = first["unique_device_id"];
    // Asked with the id it already holds: the same pair.
    EXPECT_EQ(Data(Get(Signed("/common/unique_device_id", udid))), first);
    // Another install gets another id.
    EXPECT_NE(Data(Get(Signed("/common/unique_device_id", "", {{"afuid", "af-2"}})))["unique_device_id"], udid);

    // And the ids survive a restart of the server.
    StopServer();
    StartServer(config);
    EXPECT_EQ(Data(Get(Signed("/common/unique_device_id", udid))), first);
}

// The attribution id is stored with a device but is no key to it. Only the device id finds an
// existing pair; a request without one gets a new pair, even if its attribution id is already
// known.
TEST_F(ServerFixture, AnAttributionIdNeverSelectsAnotherDevice) {
    StartServer();
    // A device with unlocks and results, asked for by its id and its attribution id.
    const Json owner = Data(Get(Signed("/common/unique_device_id", "", {{"afuid", "af-victim"}})));
    const std::string udid = owner["unique_device_id"];
    // Written straight into the database so that the owner has something that a wrongly shared id
    // would pass on.
    server->Database().RecordUnlock(udid, "song-1", "ad", kNowMs);

    // Anyone who sends that attribution id without a device id gets a new device of their own.
    const Json other = Data(Get(Signed("/common/unique_device_id", "", {{"afuid", "af-victim"}})));
    EXPECT_NE(other["unique_device_id"], owner["unique_device_id"]);
    EXPECT_NE(other["auid"], owner["auid"]);
    EXPECT_TRUE(server->Database().UnlockedSongs(other["unique_device_id"].get<std::string>()).empty());
    // The owner keeps its pair.
    EXPECT_EQ(Data(Get(Signed("/common/unique_device_id", udid, {{"afuid", "af-victim"}}))), owner);
}

TEST_F(ServerFixture, TimeSyncAnswersTheServerClock) {
    StartServer();
    // The fixture's clock stands still at kNowMs, so the answer can be compared exactly.
    EXPECT_EQ(Data(Get(Signed("/common/time/sync"))), Json({{"timestamp", kNowMs}}));
}

TEST_F(ServerFixture, ConfigurationsComeFromTheContentDirectoryOrTheBuiltInDefaults) {
    StartServer();
    // The blank and the & in the device model have to be encoded in the query and still agree with
    // the signature. The values themselves do not change the answer.
    EXPECT_EQ(Data(Get(Signed("/app_config", "dev-A", {{"dpi", "96"}, {"device_model", "Desk Top & Co"}}))),
              Json({{"shms", true}, {"STORE_REVIEW_FINISH_COUNT", 6}}));
    const Json ads = Data(Get(Signed("/app_config/advertise")));
    // Default-built settings, the same that the server falls back to when the content directory
    // has no ad_config.json. The expected ids are read from them, so the test need not repeat
    // them.
    Quorlin::Server::AdUnitSettings units;
    EXPECT_EQ(ads["manual_ad"]["reward_video"]["max"]["id"], units.manualRewardedId);
    EXPECT_EQ(ads["passive_ad"]["interstitial"]["max"]["id"], units.passiveInterstitialId);
    // The type goes with the kind of ad: 1 for fast_ad, which carries a reward_video unit, and 0
    // for passive_ad with its interstitial.
    EXPECT_EQ(ads["fast_ad"]["mediation"], Json::parse(R"([{"source":"max","type":1}])"));
    EXPECT_EQ(ads["passive_ad"]["mediation"], Json::parse(R"([{"source":"max","type":0}])"));
    EXPECT_FALSE(ads.contains("banner_ad"));
    EXPECT_EQ(ads["manual_ad"]["reward_video"]["max"]["check_id"],
              Quorlin::Server::DefaultAdConfig::CheckId(units.manualRewardedId, units.salt));
    EXPECT_TRUE(std::regex_match(ads["fast_ad"]["reward_video"]["max"]["check_id"].get<std::string>(),
                                 std::regex("[0-9A-F]{32}")));
    StopServer();

    // The files are written while the server is stopped, so the next start finds them in place.
    WriteText(content / "app_config.json", R"({"shms": false, "STORE_REVIEW_FINISH_COUNT": "7"})");
    WriteText(content / "ad_config.json", R"({"manual_ad": {"disable": true}})");
    StartServer();
    // The count stays the text "7", as the file has it: values are passed on without conversion.
    EXPECT_EQ(Data(Get(Signed("/app_config"))), Json({{"shms", false}, {"STORE_REVIEW_FINISH_COUNT", "7"}}));
    // The file takes the place of the built-in ad configuration and is not merged into it, so the
    // other ad groups are gone.
    EXPECT_EQ(Data(Get(Signed("/app_config/advertise"))), Json({{"manual_ad", {{"disable", true}}}}));
    // The shms switch is also part of the device id answer, and it has to follow the app config
    // there too.
    EXPECT_EQ(Data(Get(Signed("/common/unique_device_id", "")))["shms"], false);
}

// The first digest is hashed again as hex text and not as raw bytes, so its letter case changes
// the result. Leaving out the inner upper-casing would give a different id.
TEST(DefaultAdConfig, CheckIdIsTheUpperCaseDigestOfTheUpperCaseDigest) {
    // upper(md5(upper(md5("0123456789abcdef" + "123456789")))), computed outside the code.
    EXPECT_EQ(Quorlin::Server::DefaultAdConfig::CheckId("0123456789abcdef", "123456789"),
              "23BEB6E1DABCC8B650AD975E3D82E182");
}

TEST_F(ServerFixture, StageInfoAnswersTheSongAsItem) {
    StartServer();
    const Json item = Data(Get(Signed("/quorlin/stage/info", "dev-A", {{"aid", "a2"}})))["item"];
    EXPECT_EQ(item["aid"], "a2");
    EXPECT_EQ(item["normal"]["stage"]["sid"], "s2n");
    // An aid that names no song is 404; leaving the aid out is a malformed request and gives 400.
    ExpectFailure(Get(Signed("/quorlin/stage/info", "dev-A", {{"aid", "nope"}})), 404);
    ExpectFailure(Get(Signed("/quorlin/stage/info")), 400);
}

TEST_F(ServerFixture, PushTokenIsStoredPerDevice) {
    StartServer();
    EXPECT_EQ(Data(PostJson(Signed("/common/push/token"), {{"token", "tok-1"}, {"enabled", true}})),
              Json({{"token", "tok-1"}, {"enabled", true}}));
    Data(PostJson(Signed("/common/push/token"), {{"token", "tok-2"}, {"enabled", false}}));
    // The second post replaces both the token and the enabled flag, so a device has one token at a
    // time, the latest.
    EXPECT_EQ(server->Database().PushToken("dev-A"), std::make_pair(std::string("tok-2"), false));
    EXPECT_FALSE(server->Database().PushToken("dev-B"));
    ExpectFailure(PostJson(Signed("/common/push/token"), {{"enabled", true}}), 400);
    ExpectFailure(PostJson(Signed("/common/push/token", ""), {{"token", "t"}}), 400);
}

TEST_F(ServerFixture, EventUploadIsStoredRowByRow) {
    StartServer();
    // Four entries: two whole events, a string that is no event at all, and an event whose label
    // and timestamp have the wrong type. Three are stored and only the string is skipped.
    const Json document = {{"data",
                            {{{"log_id", "l1"},
                              {"label", "enter"},
                              {"session_id", "s1"},
                              {"is_active", true},
                              {"event", "end_page"},
                              {"timestamp", kNowMs - 5},
                              {"refer", "home"},
                              {"extra", {{"aid", "a1"}, {"progress", 40}}}},
                             {{"log_id", "l2"},
                              {"label", "click"},
                              {"session_id", "s2"},
                              {"is_active", true},
                              {"event", "song_list"},
                              {"timestamp", kNowMs - 1}},
                             "not an event",
                             {{"log_id", "l3"}, {"label", 7}, {"event", "odd"}, {"timestamp", "soon"}}}},
                           {"header", {{"appname", "Quorlin2"}, {"ts", kNowMs}}}};
    EXPECT_EQ(Data(UploadEvents(document)), Json({{"stored", 3}, {"duplicates", 0}, {"skipped", 1}}));

    using Row = Quorlin::Server::ServerDatabase::EventRow;
    const std::vector<Row> expected = {
        {"l1", "enter", "s1", true, "end_page", kNowMs - 5, "home", R"({"aid":"a1","progress":40})"},
        {"l2", "click", "s2", true, "song_list", kNowMs - 1, std::nullopt, std::nullopt},
        // Wrong-typed members are stored as absent; the rest of the event is kept.
        {"l3", std::nullopt, std::nullopt, std::nullopt, "odd", std::nullopt, std::nullopt, std::nullopt},
    };
    EXPECT_EQ(server->Database().Events("dev-A"), expected);

    // The game retries a batch whose answer it lost: the events are kept once.
    EXPECT_EQ(Data(UploadEvents(document)), Json({{"stored", 0}, {"duplicates", 3}, {"skipped", 1}}));
    EXPECT_EQ(server->Database().Events("dev-A").size(), 3u);
}

TEST_F(ServerFixture, OneLogLinePerRequestWithoutTheQuery) {
    StartServer();
    Data(Get(Signed("/common/time/sync")));
    // Sent without a signature and therefore refused with 403. A refused request has to be logged
    // like any other.
    Get("/quorlin/stage/list?ts=1");
    StopServer(); // the log line is written after the answer; stopping joins the worker
    // The server's threads add to logLines under this mutex, so the test holds it while reading.
    std::lock_guard lock(logMutex);
    ASSERT_EQ(logLines.size(), 2u);
    EXPECT_NE(logLines[0].find("GET /common/time/sync 200"), std::string::npos) << logLines[0];
    EXPECT_NE(logLines[1].find("GET /quorlin/stage/list 403"), std::string::npos) << logLines[1];
    // The query of a signed request carries the device id along with the signature, so only the
    // method, path and status belong in the log.
    for (const auto& line : logLines)
        EXPECT_EQ(line.find("jms"), std::string::npos) << line;
}
