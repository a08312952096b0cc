// The main list driven by scripts through the built program (headless, autoplay): choosing a
// song and playing it to the result and back, the same by keys alone, unlocking a locked song by
// a watched advertisement (kept by the server for the next launch), and no advertisement to show.
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "AppTestSupport.h"
#include "ServerProcess.h"

namespace QuorlinAppTest {
namespace {

std::string Script(const char* name) {
    return std::string(QUORLIN_SCRIPTS_DIR) + "/" + name;
}

class MainListScriptTest : public DemoCatalogueAppTest {
protected:
    // Extra arguments go after the common ones. --json is what makes standard output readable for
    // Events, so a test that reads events depends on it.
    ProgramResult RunScript(const std::string& data, const char* script, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--data-dir", data,       "--headless",  "--autoplay",
                                         "--json",     "--script", Script(script)};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    }
    // The (event, label) pairs and the scenes of a run's JSON lines.
    static std::vector<std::string> Events(const std::string& out) {
        // Keeps the order of the output. A line with a click_play label becomes
        // "home_song_list/click_play", one that names a scene becomes "scene MainRoom", and an
        // event without a label ends in a bare slash.
        std::vector<std::string> events;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) {
            // An empty line is not valid JSON and would make parse throw. Other text that is not
            // JSON does throw and fails the test, so the program must print nothing else there.
            if (line.empty()) continue;
            const auto j = nlohmann::json::parse(line);
            if (j.contains("event")) events.push_back(j["event"].get<std::string>() + "/" + j.value("label", ""));
            if (j.contains("scene")) events.push_back("scene " + j["scene"].get<std::string>());
        }
        return events;
    }
    static bool Has(const std::vector<std::string>& all, const std::string& one) {
        return std::find(all.begin(), all.end(), one) != all.end();
    }
};

TEST_F(MainListScriptTest, AChosenSongPlaysItsNormalDifficultyToTheResultAndHome) {
    const ProgramResult r = RunScript(SeenGuide("d"), "main_list_play.script");
    ASSERT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    const auto events = Events(r.out);
    EXPECT_TRUE(Has(events, "home_song_list/click_play"));
    EXPECT_TRUE(Has(events, "home_difficulty_select/click_play_normal"));
    // The whole path is compared, so a scene that is skipped, repeated or out of order fails, not
    // just a missing one.
    std::vector<std::string> scenes;
    for (const auto& e : events)
        if (e.rfind("scene ", 0) == 0) scenes.push_back(e.substr(6));
    EXPECT_EQ(scenes, (std::vector<std::string>{"Splash", "MainRoom", "Loading", "PlayRoom", "EndRoom", "MainRoom"}));
}

TEST_F(MainListScriptTest, TheKeysAloneReachASongAndPlayIt) {
    const ProgramResult r = RunScript(SeenGuide("d"), "main_list_keys.script");
    ASSERT_EQ(r.status, 0) << r.Describe();
    // The same event as in the test above, now reached without a pointer: both ways must end in
    // the same choice.
    EXPECT_TRUE(Has(Events(r.out), "home_difficulty_select/click_play_normal"));
}

TEST_F(MainListScriptTest, ALockedSongUnlocksByAWatchedAdvertisementAndTheServerKeepsIt) {
    // Both runs use this one folder. It is the only thing that links them, so the second run can
    // find the song unlocked only through what the first one left behind.
    const std::string data = SeenGuide("d");
    const ProgramResult r = RunScript(data, "unlock_song.script", {"--ads", "fill", "--revive", "accept"});
    ASSERT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    const auto events = Events(r.out);
    EXPECT_TRUE(Has(events, "home_song_list/click_unlock_play"));
    EXPECT_TRUE(Has(events, "fast_ad_main/check_ad")) << "the first visit of the list";

    // This run gets no advertisement options. Its script carries the check, and the exit status is
    // all that is read from it.
    const ProgramResult later = RunScript(data, "unlocked_later.script");
    EXPECT_EQ(later.status, 0) << later.Describe();
}

TEST_F(MainListScriptTest, AFailedUnlockReportShowsTheToastAndATryAgainUnlocks) {
    const std::filesystem::path demo = QUORLIN_DEMO_CATALOGUE_DIR;
    if (!std::filesystem::exists(demo / "catalogue.json")) GTEST_SKIP() << "this build makes no demo catalogue";
    // The real server, failing the first unlock report.
    ServerTest::ServerProcess server({"--port", "0", "--content", demo.string(), "--db", (root / "server.db").string(),
                                      "--fail-first", "/quorlin/song/unlock=1"});
    // Port 0 lets the system choose a free port, so server.port may be used only once the server
    // listens. Its database lies in the test's scratch folder and goes away with it.
    ASSERT_TRUE(server.Listening());
    // --api-host sends the game to the server started above, the one told to fail the first
    // report.
    const ProgramResult r = RunScript(
        SeenGuide("d"), "unlock_fails.script",
        {"--ads", "fill", "--revive", "accept", "--api-host", "http://127.0.0.1:" + std::to_string(server.port)});
    EXPECT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    ::kill(server.pid, SIGTERM);
    // Filled by the wait but not compared: the test asks only that the server ends within the
    // limit after SIGTERM.
    int status = 0;
    EXPECT_TRUE(server.WaitWithin(10'000, status));
}

TEST_F(MainListScriptTest, NoAdvertisementToShowLeavesTheSongLockedWithAToast) {
    const ProgramResult r = RunScript(SeenGuide("d"), "unlock_no_ad.script", {"--ads", "none"});
    ASSERT_EQ(r.status, 0) << r.Describe();
    // Loading comes before PlayRoom whenever a song is played, as the first test's path shows, so
    // its absence means that no song was started.
    EXPECT_FALSE(Has(Events(r.out), "scene Loading"));
}

} // namespace
} // namespace QuorlinAppTest
