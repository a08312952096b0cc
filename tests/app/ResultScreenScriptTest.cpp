// The result screen driven by scripts through the built program (headless): a play's counts,
// stars and marks, the new record of a first best and none for an equal replay, home, a
// suggested song, and the play's report kept while the server refuses it and taken once at the
// next launch, with the songs the screen suggested; a play's report carries its replay, which the
// server's verifier plays back, so the result counts for the best.
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "AppTestSupport.h"
#include "ServerProcess.h"
#include "server/GameServer.h"
#include "server/ServerDatabase.h"
#include "server/storage/DbConnection.h"
#include "server/storage/SqliteConnection.h"
#include "server/verify/VerdictStore.h"

namespace QuorlinAppTest {
namespace {

namespace fs = std::filesystem;

std::string Script(const char* name) {
    return std::string(QUORLIN_SCRIPTS_DIR) + "/" + name;
}

// Each test runs the program as a child process, turns its JSON output into Line records with
// Lines, and narrows them with Of and Count. Files the run leaves behind, such as settings.json,
// the kept reports or a database, are read only after the process has ended.
class ResultScreenScriptTest : public DemoCatalogueAppTest {
protected:
    // The caller names the data folder, so passing the same string again continues the same
    // install. Autoplay is not a default here: a test that wants it passes it in extra, which lets
    // other tests miss notes or answer the revive offer.
    ProgramResult RunScript(const std::string& data, const std::string& script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--data-dir", data, "--headless", "--json", "--script", script};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    }
    // One output object seen under one of its keys: kind is the key, value its string, label empty
    // when the object has none. The whole object stays in extra for fields such as the time "t".
    struct Line {
        std::string kind, value, label;
        nlohmann::json extra;
    };
    // Blank lines are skipped, but a line that is not JSON makes parse throw and fails the test.
    // An object with none of the three keys yields nothing, and one holding two of them would
    // yield two records.
    static std::vector<Line> Lines(const std::string& out) {
        std::vector<Line> lines;
        std::istringstream in(out);
        for (std::string text; std::getline(in, text);) {
            if (text.empty()) continue;
            const auto j = nlohmann::json::parse(text);
            for (const char* kind : {"event", "scene", "af"})
                if (j.contains(kind)) lines.push_back({kind, j[kind].get<std::string>(), j.value("label", ""), j});
        }
        return lines;
    }
    // Keeps output order, so the result can be compared with an exact sequence. An event named
    // game_room_end_page with the label enter becomes "game_room_end_page/enter"; an event without
    // a label ends in the slash. Scenes and af values come back bare.
    static std::vector<std::string> Of(const std::vector<Line>& lines, const std::string& kind) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.kind == kind) out.push_back(l.kind == "event" ? l.value + "/" + l.label : l.value);
        return out;
    }
    static int Count(const std::vector<std::string>& all, const std::string& one) {
        return static_cast<int>(std::count(all.begin(), all.end(), one));
    }
};

TEST_F(ResultScreenScriptTest, APerfectPlayShowsItsCountsStarsAndRecordAndAnEqualReplayShowsNoRecord) {
    const ProgramResult r = RunScript(SeenGuide("d"), Script("result_play.script"), {"--autoplay"});
    ASSERT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    const auto lines = Lines(r.out);
    // The exact list fixes both number and order: the second Loading, PlayRoom, EndRoom group is
    // the retry, and the last MainRoom is the way home.
    EXPECT_EQ(Of(lines, "scene"), (std::vector<std::string>{"Splash", "MainRoom", "Loading", "PlayRoom", "EndRoom",
                                                            "Loading", "PlayRoom", "EndRoom", "MainRoom"}));
    const auto events = Of(lines, "event");
    EXPECT_EQ(Count(events, "game_room_end_page/enter"), 2);
    EXPECT_EQ(Count(events, "game_room_end_page/click_retry"), 1);
    EXPECT_EQ(Count(events, "game_room_end_page/click_back_home"), 1);
    // Once per install, whatever the number of results.
    EXPECT_EQ(Count(Of(lines, "af"), "game_finish_1_round"), 1);
    // This event belongs to the guide's result, where a test below expects it once; an ordinary
    // song must not send it.
    EXPECT_EQ(Count(Of(lines, "af"), "finish_tutorial"), 0);
}

TEST_F(ResultScreenScriptTest, APlayThatRanOutOfBloodShowsDarkStarsAndNoMarks) {
    // The stars and marks are not compared here. The script has to check them itself, and a failed
    // expectation in a script gives a non-zero exit status, so the status check below carries the
    // result.
    const ProgramResult r = RunScript(SeenGuide("d"), Script("result_missed.script"), {"--revive", "decline"});
    ASSERT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
}

TEST_F(ResultScreenScriptTest, TheStoreReviewIsAskedForOnTheSixthThreeStarResultOnly) {
    const std::string data = SeenGuide("d");
    const ProgramResult r = RunScript(data, Script("result_review.script"), {"--autoplay"});
    ASSERT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    // askedAfter holds the number of results seen when the request came, and stays -1 if none
    // came. With seven EndRoom lines and the request following the sixth, the loop ends with 7, 6
    // and 1.
    int results = 0, askedAfter = -1, asked = 0;
    for (const auto& l : Lines(r.out)) {
        if (l.kind == "scene" && l.value == "EndRoom") ++results;
        // Counting in the same pass as the scenes works because the lines are in output order: the
        // EndRoom line has already raised results when its request is met.
        if (l.kind == "event" && l.value == "review_alert_window" && l.label == "show") {
            ++asked;
            askedAfter = results;
        }
    }
    EXPECT_EQ(results, 7);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(askedAfter, 6);
    // Kept for the install: a later run never asks again.
    std::ifstream settings(fs::path(data) / "settings.json");
    const auto stored = nlohmann::json::parse(settings);
    EXPECT_EQ(stored["values"]["STORE_REVIEW_IS_SHOWN"]["int"], 1) << stored.dump();
}

TEST_F(ResultScreenScriptTest, TheGuidesResultSendsItsAttributionEventOnceAndIsNotReported) {
    // A plain data folder, not SeenGuide, so this run goes through the guide and its result is the
    // one under test.
    const std::string data = DataDir("d");
    const ProgramResult r = RunScript(data, Script("first_launch.script"), {"--autoplay"});
    ASSERT_EQ(r.status, 0) << r.Describe();
    const auto lines = Lines(r.out);
    EXPECT_EQ(Count(Of(lines, "af"), "finish_tutorial"), 1);
    EXPECT_EQ(Count(Of(lines, "af"), "game_finish_1_round"), 0);
    const fs::path kept = fs::path(data) / "result-reports.json";
    // Either outcome is fine: no file means nothing was ever kept, and a file that exists must
    // hold an empty list.
    if (fs::exists(kept)) {
        std::ifstream in(kept);
        EXPECT_TRUE(nlohmann::json::parse(in)["reports"].empty());
    }
}

TEST_F(ResultScreenScriptTest, AWatchedReplayPlaysTheRecordedFingersToTheSameResultAndIsNoNewPlay) {
    const std::string data = SeenGuide("d");
    const ProgramResult r = RunScript(data, Script("result_watch.script"), {"--revive", "decline"});
    ASSERT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    const auto lines = Lines(r.out);
    EXPECT_EQ(Of(lines, "scene"), (std::vector<std::string>{"Splash", "MainRoom", "Loading", "PlayRoom", "EndRoom",
                                                            "Loading", "PlayRoom", "EndRoom", "MainRoom"}));
    // The two rooms last as long: the playback ends on the frame the play ended.
    std::vector<double> at;
    // The times arrive as play, result, playback, result. If the play ran from 5 s to 65 s and the
    // playback from 70 s to 130 s, both differences are 60.
    for (const auto& l : lines)
        if (l.kind == "scene" && (l.value == "PlayRoom" || l.value == "EndRoom")) at.push_back(l.extra["t"]);
    // The indexing below needs all four entries, so a wrong count has to stop the test here.
    ASSERT_EQ(at.size(), 4u);
    EXPECT_NEAR(at[1] - at[0], at[3] - at[2], 1e-9);
    // Only the play itself is reported: the embedded server holds one result.
    Quorlin::Server::SqliteConnection c((fs::path(data) / "local-server.db").string());
    Quorlin::Server::DbConnection::Statement st(c, "SELECT COUNT(*) FROM results");
    // COUNT(*) gives one row even for an empty table, so this step succeeds with no results too;
    // the number itself is checked next.
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Int(0), 1);
}

TEST_F(ResultScreenScriptTest, ASuggestedSongPlaysFromTheResult) {
    const ProgramResult r = RunScript(SeenGuide("d"), Script("result_suggested.script"), {"--autoplay"});
    ASSERT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    const auto events = Of(Lines(r.out), "event");
    EXPECT_EQ(Count(events, "game_room_end_page/click_play_suggest_song"), 1);
    EXPECT_EQ(Count(events, "game_room_difficulty_select/click_play_easy"), 1);
}

TEST_F(ResultScreenScriptTest, AReportTheServerDoesNotTakeIsKeptAndTakenOnceAtTheNextLaunch) {
    const fs::path demo = QUORLIN_DEMO_CATALOGUE_DIR;
    // The database lies outside the player's data folder and is shared by all the servers of this
    // test, so what one server stored is there for the next.
    const fs::path db = root / "server.db";
    // All three launches use this folder. It carries the refused report from the first launch to
    // the second.
    const std::string data = SeenGuide("d");
    {
        // The server fails every report of this launch (503) and takes everything else.
        ServerTest::ServerProcess server({"--port", "0", "--content", demo.string(), "--db", db.string(),
                                          "--fail-first", "/quorlin/result/report=1000"});
        // Port 0 leaves the choice of port to the system, so server.port can be used for the
        // command line only once the server listens.
        ASSERT_TRUE(server.Listening());
        const ProgramResult r =
            RunScript(data, Script("result_report.script"),
                      {"--autoplay", "--api-host", "http://127.0.0.1:" + std::to_string(server.port)});
        EXPECT_EQ(r.status, 0) << r.Describe();
        EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
        ::kill(server.pid, SIGTERM);
        int status = 0;
        // The server must be gone before another one opens the same database.
        EXPECT_TRUE(server.WaitWithin(10'000, status));
    }
    std::ifstream kept(fs::path(data) / "result-reports.json");
    const auto outbox = nlohmann::json::parse(kept);
    ASSERT_EQ(outbox["reports"].size(), 1u) << outbox.dump();
    const auto body = outbox["reports"][0]["body"];
    ASSERT_TRUE(body.contains("raids")) << "the songs the screen suggested";

    // The next launch, the server back on the same database at another port.
    for (int launch = 0; launch < 2; ++launch) {
        // Two launches follow the refused one. The first has the kept report to deliver; the
        // second checks that the row count below still holds after one more start.
        ServerTest::ServerProcess server({"--port", "0", "--content", demo.string(), "--db", db.string()});
        ASSERT_TRUE(server.Listening());
        const ProgramResult r = RunScript(data, Script("result_next_launch.script"),
                                          {"--api-host", "http://127.0.0.1:" + std::to_string(server.port)});
        EXPECT_EQ(r.status, 0) << r.Describe();
        ::kill(server.pid, SIGTERM);
        int status = 0;
        EXPECT_TRUE(server.WaitWithin(10'000, status));
    }
    Quorlin::Server::SqliteConnection c(db.string());
    Quorlin::Server::DbConnection::Statement st(c, "SELECT client_id, score, raids FROM results WHERE sid = ?");
    // A named string, because the statement is bound through a view of it and the characters must
    // outlive the stepping below.
    const std::string sid = body["sid"];
    st.Bind(std::string_view(sid));
    int rows = 0;
    // The query filters by sid alone, so a second row for the same song would be counted even
    // under another client id.
    while (st.Step()) {
        ++rows;
        EXPECT_EQ(st.OptionalText(0).value_or(""), body["client_id"].get<std::string>());
        EXPECT_EQ(st.Int(1), body["score"].get<int64_t>());
        // Both sides are compared as parsed JSON, so spacing and key order in the stored text do
        // not matter. A NULL column turns into JSON null instead of a parse error on empty text.
        EXPECT_EQ(nlohmann::json::parse(st.OptionalText(2).value_or("null")), body["raids"]);
    }
    EXPECT_EQ(rows, 1) << "taken once";
}

TEST_F(ResultScreenScriptTest, AFlowPlaysReportCarriesItsReplayAndTheServerVerifiesItForTheBest) {
    using Quorlin::Server::VerdictStore;
    // One way a play can go: the flags that lead to it, and the exact verdict status and reason
    // expected from the server.
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        const char* status;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"perfect", {"--autoplay"}, VerdictStore::kVerified, ""},
        // Out of blood: the revive offered and declined a second later, as a playback declines.
        {"declined", {"--revive", "decline"}, VerdictStore::kVerified, ""},
        // An accepted revive's ad is the flow's own: no playback takes as long, so no replay goes.
        {"revived", {"--revive", "accept"}, VerdictStore::kRejected, "the result carries no replay"},
    };
    const fs::path demo = QUORLIN_DEMO_CATALOGUE_DIR;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own database and data folder, which is what lets the checks below
        // demand exactly one row.
        const fs::path db = root / (std::string(c.name) + "-server.db");
        const std::string data = SeenGuide(c.name);
        {
            ServerTest::ServerProcess server({"--port", "0", "--content", demo.string(), "--db", db.string(),
                                              "--verifier", QUORLIN_VERIFY_EXE});
            ASSERT_TRUE(server.Listening());
            // The case is const, so the flags are copied before the address of this round's server
            // is added.
            std::vector<std::string> flags = c.flags;
            flags.insert(flags.end(), {"--api-host", "http://127.0.0.1:" + std::to_string(server.port)});
            const ProgramResult r = RunScript(data, Script("result_verified.script"), flags);
            EXPECT_EQ(r.status, 0) << r.Describe();
            EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
            ::kill(server.pid, SIGTERM);
            int status = 0;
            EXPECT_TRUE(server.WaitWithin(10'000, status));
        }
        // The ids are copied out in an inner scope, which closes this connection before the server
        // below opens the same file.
        std::string udid, clientId, sid;
        {
            Quorlin::Server::SqliteConnection conn(db.string());
            Quorlin::Server::DbConnection::Statement st(conn, "SELECT udid, client_id, sid FROM results");
            ASSERT_TRUE(st.Step()) << "the play was reported";
            udid = st.OptionalText(0).value_or("");
            clientId = st.OptionalText(1).value_or("");
            sid = st.OptionalText(2).value_or("");
            EXPECT_FALSE(st.Step()) << "one play, one report";
        }
        // The server again on its database: what was still pending when it stopped is verified
        // now, so the verdict is settled whatever the verifier's pace.
        Quorlin::Server::GameServer server;
        Quorlin::Server::GameServerConfig config;
        config.contentDir = demo;
        config.databasePath = db.string();
        config.verifierPath = QUORLIN_VERIFY_EXE;
        config.requestLog = [](const std::string&) {};
        server.Start(std::move(config));
        // Blocks until the pending verifications are done; reading the verdict earlier could find
        // none yet.
        server.WaitForVerifications();
        const auto verdict = VerdictStore(server.Database()).OfPlay(udid, clientId);
        ASSERT_TRUE(verdict.has_value());
        EXPECT_EQ(verdict->status, c.status) << verdict->reason;
        EXPECT_EQ(verdict->reason, c.reason);
        // Only a verified result counts for the device's best.
        const auto best = server.Database().BestProgress(udid);
        // The std::string makes this a comparison of characters, where two plain pointers would
        // compare addresses. The perfect and declined plays must each have an entry for the song,
        // the revived one none.
        EXPECT_EQ(best.count(sid), std::string(c.status) == VerdictStore::kVerified ? 1u : 0u);
    }
}

} // namespace
} // namespace QuorlinAppTest
