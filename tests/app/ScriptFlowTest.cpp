// The game driven by scripts through the built program: the launch sequences a player goes
// through, the scene counts and the day-one event, the retry panel, and the runner's own
// answers to failing and malformed scripts.
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "AppTestSupport.h"
#include "ServerProcess.h"

namespace QuorlinAppTest {
namespace {

std::string ScriptPath(const char* name) {
    return std::string(QUORLIN_SCRIPTS_DIR) + "/" + name;
}

// The JSON lines of a run, each parsed.
std::vector<nlohmann::json> Lines(const std::string& out) {
    // Whole objects are kept, unlike a list of names, because the tests also read fields such as
    // "t", "count" and "label". A line that is not JSON makes parse throw and fails the test.
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Picks one key in output order and skips lines without it. The lines scene Splash, startup texts,
// scene MainRoom give Splash, MainRoom for "scene". The value must be a string, or get throws.
std::vector<std::string> Values(const std::vector<nlohmann::json>& lines, const char* key) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.contains(key)) out.push_back(l[key].get<std::string>());
    return out;
}

// Tests take a script from the scripts folder or write a short one with WriteScript, run it with
// RunScript, and read the output through Lines and Values. The exit status tells the outcomes
// apart: 0 for a script that ran through, 1 for a step that failed, 2 for a script refused before
// the start.
class ScriptFlowTest : public AppTest {
protected:
    // Autoplay is always on, so a guide or song gets through without scripted fingers. Reusing a
    // data folder makes the run a later launch of the same install.
    ProgramResult RunScript(const std::string& dataDir, const std::string& script,
                            std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--data-dir", dataDir,    "--headless", "--autoplay",
                                         "--json",     "--script", script};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    }
    // Binary mode writes the line breaks as given, so the line numbers and length limits tested
    // below match the text. The temporary stream closes at the end of its statement, so the file
    // is complete before the program reads it. The same name overwrites the earlier script.
    std::string WriteScript(const std::string& name, const std::string& text) {
        const auto path = root / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
};

TEST_F(ScriptFlowTest, AFirstLaunchGoesThroughTheGuideToTheResultAndHome) {
    const ProgramResult r = RunScript(DataDir("d"), ScriptPath("first_launch.script"));
    ASSERT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    const auto lines = Lines(r.out);
    EXPECT_EQ(Values(lines, "scene"),
              (std::vector<std::string>{"Splash", "MainRoom", "Loading", "PlayRoom", "EndRoom", "MainRoom"}));
    // Back from a result, the main list has been active twice in this run.
    int lastMainRoomCount = 0;
    // Later lines overwrite earlier ones, so the count of the last MainRoom remains.
    for (const auto& l : lines)
        if (l.value("scene", "") == "MainRoom") lastMainRoomCount = l["count"].get<int>();
    EXPECT_EQ(lastMainRoomCount, 2);
    // The list's layout is read in a frame, yet the splash stays up 0.75 s from the load's start.
    double loadStart = -1, listShown = -1;
    // Both times start at -1 for not seen. The test for a negative listShown keeps the first
    // MainRoom; the second comes after the whole guide and would measure that instead.
    for (const auto& l : lines) {
        if (l.value("startup", "") == "main_list") loadStart = l["t"].get<double>();
        if (l.value("scene", "") == "MainRoom" && listShown < 0) listShown = l["t"].get<double>();
    }
    // Without a recorded start, the difference below would be taken from -1 and mean nothing.
    ASSERT_GE(loadStart, 0);
    EXPECT_GE(listShown - loadStart, 0.75 - 1e-6);
    // The list must show between 0.75 s and about 0.783 s after the load starts: two frames of a
    // sixtieth of a second are allowed on top, and the lower bound gives way only to rounding.
    EXPECT_LT(listShown - loadStart, 0.75 + 2.0 / 60.0);
    // The start-up steps ran once each, in their order.
    EXPECT_EQ(Values(lines, "startup"),
              (std::vector<std::string>{"texts", "logger", "launch_time", "device_id", "attribution_id", "time_sync",
                                        "app_config", "ads", "main_list"}));
}

TEST_F(ScriptFlowTest, TheSearchBarFindsASongAndShutsWithEscape) {
    if (!std::filesystem::exists(std::filesystem::path(QUORLIN_DEMO_CATALOGUE_DIR) / "catalogue.json"))
        GTEST_SKIP() << "this build makes no demo catalogue";
    const std::string data = DataDir("d");
    // The first launch uses up the guide, so the next run on this folder stays on the main list.
    // If it fails, the search run would start in the wrong place, hence the assertion.
    ASSERT_EQ(RunScript(data, ScriptPath("first_launch.script")).status, 0);
    const ProgramResult r = RunScript(data, ScriptPath("search_sunlit.script"));
    ASSERT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    const auto lines = Lines(r.out);
    int opened = 0;
    for (const auto& l : lines)
        if (l.value("event", "") == "home_main" && l.value("label", "") == "open_search_bar") ++opened;
    EXPECT_EQ(opened, 1);
    // Searching enters no scene of its own: the bar opens and shuts within MainRoom.
    EXPECT_EQ(Values(lines, "scene"), (std::vector<std::string>{"Splash", "MainRoom"}));
}

TEST_F(ScriptFlowTest, ALaterLaunchStaysOnTheMainList) {
    const std::string data = DataDir("d");
    ASSERT_EQ(RunScript(data, ScriptPath("first_launch.script")).status, 0);
    const ProgramResult r = RunScript(data, ScriptPath("next_launch.script"));
    ASSERT_EQ(r.status, 0) << r.Describe();
    EXPECT_EQ(Values(Lines(r.out), "scene"), (std::vector<std::string>{"Splash", "MainRoom"}));
}

TEST_F(ScriptFlowTest, TheDayOneEventGoesOutOnceADayAfterTheFirstLaunch) {
    const std::string data = DataDir("d");
    // The clock is text because it goes straight onto the command line, in milliseconds. A day is
    // 86400000, so 1000086400000 is exactly one day after the first launch and expects no event,
    // while 1000086401000 is a second more and expects it.
    struct Launch {
        const char* clockMs;
        int dayOneEvents;
    };
    // The first launch, one second short of a day later is not it, just over a day is, once.
    const Launch launches[] = {{"1000000000000", 0}, {"1000086400000", 0}, {"1000086401000", 1}, {"1000172802000", 0}};
    const std::string script = WriteScript("launch.script", "wait scene MainRoom timeout 10\n");
    // The order matters: all four launches share one data folder, so each sees what the earlier
    // ones stored. The last, two days and two seconds after the first, shows that the event is not
    // repeated.
    for (const Launch& l : launches) {
        SCOPED_TRACE(l.clockMs);
        const ProgramResult r = RunScript(data, script, {"--clock", l.clockMs});
        ASSERT_EQ(r.status, 0) << r.Describe();
        const auto af = Values(Lines(r.out), "af");
        EXPECT_EQ(std::count(af.begin(), af.end(), "day_one_retention"), l.dayOneEvents);
    }
}

TEST_F(ScriptFlowTest, AnUnreachableServerShowsTheRetryPanelWhichRunsTheSequenceAgain) {
    const std::string data = DataDir("d");
    // The folder has to be made by hand, since an output stream creates no directories and the
    // settings must be in place before the program first starts.
    std::filesystem::create_directories(data);
    // Port 9 on loopback: nothing listens, the connection is refused at once.
    std::ofstream(std::filesystem::path(data) / "settings.json")
        << R"({"format":1,"values":{"quorlin.api_host":{"string":"http://127.0.0.1:9"}}})";
    const ProgramResult r = RunScript(data, ScriptPath("retry_panel.script"));
    ASSERT_EQ(r.status, 0) << r.Describe();
    const auto steps = Values(Lines(r.out), "startup");
    // Two attempts, each up to the device id that fails it.
    EXPECT_EQ(steps, (std::vector<std::string>{"texts", "logger", "launch_time", "device_id", "texts", "logger",
                                               "launch_time", "device_id"}));
    // The retry runs the sequence again without leaving the splash, so the scene is announced only
    // once.
    EXPECT_EQ(Values(Lines(r.out), "scene"), (std::vector<std::string>{"Splash"}));
}

TEST_F(ScriptFlowTest, TheRunEndsCleanlyInEveryScene) {
    // The order a first launch passes through them. Each round has a fresh data folder, so even
    // Loading, PlayRoom and EndRoom are reached by way of the guide.
    const char* scenes[] = {"Splash", "MainRoom", "Loading", "PlayRoom", "EndRoom"};
    for (const char* scene : scenes) {
        SCOPED_TRACE(scene);
        // The long timeout is for EndRoom, which comes only after the whole guide has played.
        const std::string script =
            WriteScript("quit.script", std::string("wait scene ") + scene + " timeout 300\nquit\n");
        const ProgramResult r = RunScript(DataDir(std::string("d-") + scene), script);
        EXPECT_EQ(r.status, 0) << r.Describe();
        EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
        // The awaited scene must also be the last one announced, which shows that quit took effect
        // before the game moved on.
        EXPECT_EQ(Values(Lines(r.out), "scene").back(), scene);
    }
}

TEST_F(ScriptFlowTest, TheWindowStartsInTheSplashAndClosesThere) {
    // Run is called directly because RunScript always adds the headless switch and a script, and
    // this test needs the window with a frame limit instead.
    const ProgramResult r = Run({"--start", "--software", "--data-dir", DataDir("w"), "--frames", "5"});
    EXPECT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
}

TEST_F(ScriptFlowTest, AFirstRunWithoutAppConfigurationShowsTheRetryPanelAndRetryRepeatsEveryStep) {
    // The demo catalogue's songs with an empty app configuration.
    const std::filesystem::path demo = QUORLIN_DEMO_CATALOGUE_DIR;
    if (!std::filesystem::exists(demo / "catalogue.json")) GTEST_SKIP() << "this build makes no demo catalogue";
    const std::filesystem::path content = root / "content";
    std::filesystem::create_directories(content);
    // With the real song list in place, the empty configuration is the only thing that can hold up
    // the launch.
    std::filesystem::copy_file(demo / "catalogue.json", content / "catalogue.json");
    std::ofstream(content / "app_config.json") << "{}";
    const ProgramResult r =
        RunScript(DataDir("d"), ScriptPath("app_config_fails.script"), {"--content", content.string()});
    ASSERT_EQ(r.status, 0) << r.Describe();
    const std::vector<std::string> attempt = {"texts",          "logger",    "launch_time", "device_id",
                                              "attribution_id", "time_sync", "app_config"};
    // Fourteen entries, the same seven twice. The failing app_config is itself listed, so a step
    // is reported even when it does not succeed, and ads and main_list are never reached.
    std::vector<std::string> twice = attempt;
    twice.insert(twice.end(), attempt.begin(), attempt.end());
    EXPECT_EQ(Values(Lines(r.out), "startup"), twice);
    EXPECT_EQ(Values(Lines(r.out), "scene"), (std::vector<std::string>{"Splash"}));
}

TEST_F(ScriptFlowTest, RetryAfterAFailedAppConfigurationCompletesTheLaunchWithEachStepOnce) {
    const std::filesystem::path demo = QUORLIN_DEMO_CATALOGUE_DIR;
    if (!std::filesystem::exists(demo / "catalogue.json")) GTEST_SKIP() << "this build makes no demo catalogue";
    // The real server, failing the first run's app configuration fetch (both of its attempts) as a
    // server in trouble does.
    ServerTest::ServerProcess server({"--port", "0", "--content", demo.string(), "--db", (root / "server.db").string(),
                                      "--fail-first", "/app_config=2"});
    // The server refuses the first two configuration fetches. The first run uses up both and shows
    // the panel; the fetch after the retry is the third and is answered.
    ASSERT_TRUE(server.Listening());
    // A first run: the data folder does not exist yet, so the server is named on the command line.
    const ProgramResult r = RunScript(DataDir("d"), ScriptPath("retry_completes.script"),
                                      {"--api-host", "http://127.0.0.1:" + std::to_string(server.port)});
    ASSERT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    const auto lines = Lines(r.out);
    const std::vector<std::string> failed = {"texts",          "logger",    "launch_time", "device_id",
                                             "attribution_id", "time_sync", "app_config"};
    // Seven steps of the failed run, the same seven again after the retry, then the two that
    // follow a loaded configuration: sixteen in all.
    std::vector<std::string> expected = failed;
    expected.insert(expected.end(), failed.begin(), failed.end());
    expected.insert(expected.end(), {"ads", "main_list"});
    EXPECT_EQ(Values(lines, "startup"), expected);
    // One main list load, shown once.
    EXPECT_EQ(Values(lines, "scene"), (std::vector<std::string>{"Splash", "MainRoom"}));
    ::kill(server.pid, SIGTERM);
    int status = 0;
    EXPECT_TRUE(server.WaitWithin(10'000, status));
}

TEST_F(ScriptFlowTest, AFailedExpectationEndsTheRunWithItsLineAndWhatWasSeen) {
    const ProgramResult r = RunScript(DataDir("d"), ScriptPath("wrong_text.script"));
    EXPECT_EQ(r.status, 1) << r.Describe();
    // The message must carry the line number, the action, the node's path and the text actually
    // read, so a failing script can be understood from the error output alone.
    EXPECT_NE(r.err.find("script line 3: expect text: Canvas/List/Content/[Header]/Title reads \"QUORLIN\""),
              std::string::npos)
        << r.err;
}

TEST_F(ScriptFlowTest, ActionsThatFindNothingFailWithTheReason) {
    // One script and a part of the message it must end with. Where the script has two lines, the
    // first only waits for the splash, and the number in the message is that of the second,
    // failing line.
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"wait scene EndRoom timeout 1", "script line 1: waited 1"},
        {"wait scene Splash\nclick Canvas/NoSuchButton", "script line 2: click: no node at Canvas/NoSuchButton"},
        {"wait scene Splash\nclick Canvas", "script line 2: click: no button at Canvas"},
        {"type hello", "script line 1: type: no focused text field"},
        {"wait scene Splash\nscroll Canvas 40", "script line 2: scroll: no scroll area at Canvas"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // No case gets far: EndRoom lies behind the splash, the list and a whole play, so its
        // one-second wait runs out, and the others fail at their first action.
        const ProgramResult r = RunScript(DataDir("d"), WriteScript("s.script", c.line));
        EXPECT_EQ(r.status, 1) << r.Describe();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

TEST_F(ScriptFlowTest, AMalformedScriptIsRefusedBeforeAnythingRuns) {
    // The text is a std::string, not a pointer, because the last two cases are built at run time.
    struct Case {
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"wait scene", "line 1: expected"},
        {"# fine\nfly away", "line 2: unknown action 'fly'"},
        {"expect text Canvas \"open", "line 1: unterminated quote"},
        {"wait -1", "line 1: '-1' is not a number of seconds"},
        {"key F13", "line 1: unknown key 'F13'"},
        {"down 100 7", "line 1: '7' is not a lane"},
        {"click " + std::string(5000, 'a'), "line 1: longer than 4096 bytes"},
        {std::string(10'001, '\n'), "line 10001: the script is longer than 10000 lines"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const ProgramResult r = RunScript(DataDir("d"), WriteScript("bad.script", c.text));
        EXPECT_EQ(r.status, 2) << r.Describe();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A run that had started would have printed its start-up steps and scenes, so empty output
        // shows that the whole script is checked first.
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
}

} // namespace
} // namespace QuorlinAppTest
