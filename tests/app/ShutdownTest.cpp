// The real program ended in every scene it has, in the window (SDL's dummy drivers) and headless:
// each end goes through the orderly shutdown (scenes, then services, then the platform) and
// exits 0 without a crash or a sanitizer report.
#include <csignal>

#include "AppTestSupport.h"

namespace QuorlinAppTest {
namespace {

void ExpectCleanEnd(const ProgramResult& r) {
    EXPECT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.Describe();
}

class ShutdownTest : public AppTest {};

TEST_F(ShutdownTest, TheGameFlowEndsCleanlyInEachOfItsScenes) {
    // Fresh data folders, so the flow starts with the guide: loading, then the play room, which
    // opens on its start panel until the player starts it; a second run goes to the main list.
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const std::string window = DataDir("window");
    const std::string headless = DataDir("headless");
    const std::vector<Case> cases = {
        {"window, loading", {"--start", "--software", "--data-dir", window, "--quit-at", "loading"}},
        {"window, start panel", {"--start", "--software", "--data-dir", DataDir("w2"), "--quit-at", "start"}},
        {"window, main list", {"--start", "--software", "--data-dir", window, "--quit-at", "mainroom"}},
        {"headless, loading", {"--headless", "--autoplay", "--data-dir", headless, "--quit-at", "loading"}},
        {"headless, countdown", {"--headless", "--autoplay", "--data-dir", DataDir("h2"), "--quit-at", "countdown"}},
        {"headless, playing", {"--headless", "--autoplay", "--data-dir", DataDir("h3"), "--quit-at", "playing"}},
        {"headless, main list", {"--headless", "--autoplay", "--data-dir", headless, "--quit-at", "mainroom"}},
        {"headless, the whole guide", {"--headless", "--autoplay", "--data-dir", DataDir("h4"), "--json"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult r = Run(c.args);
        ExpectCleanEnd(r);
    }
}

TEST_F(ShutdownTest, APlayEndsCleanlyInEachOfItsMoments) {
    const std::string beatmap = Asset("Data/defbpm_en.json");
    const std::string music = Asset("Data/defbpmd_en.bytes");
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const std::vector<Case> cases = {
        {"window, countdown", {"play", "--tutorial", "--software", "--quit-at", "countdown"}},
        {"window, playing", {"play", "--tutorial", "--autoplay", "--software", "--quit-at", "playing"}},
        {"window, paused",
         {"play", "--tutorial", "--autoplay", "--software", "--pause-at", "500", "--quit-at", "paused"}},
        // One blood and nobody pressing: the first miss opens the revive offer.
        {"window, revive offer",
         {"play", "--beatmap", beatmap, "--music", music, "--hp", "1", "--ads", "fill", "--software", "--quit-at",
          "revive", "--data-dir", DataDir("window-revive")}},
        // With --ads the play starts the game's server: it ends with the run too.
        {"headless, revive offer",
         {"play", "--headless", "--beatmap", beatmap, "--hp", "1", "--ads", "fill", "--quit-at", "revive", "--data-dir",
          DataDir("headless-revive")}},
        {"headless, the whole tutorial", {"play", "--headless", "--tutorial", "--autoplay", "--json"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramResult r = Run(c.args);
        ExpectCleanEnd(r);
        if (std::string(c.name).find("whole") == std::string::npos) {
            EXPECT_NE(r.err.find("stopped before the play ended"), std::string::npos) << r.Describe();
        }
    }
}

// The window's frame budget ends the run in whatever scene it reached: loading at first, then
// the play room.
class FramesTest : public AppTest, public ::testing::WithParamInterface<int> {};

TEST_P(FramesTest, StartEndsCleanlyAfterAnyNumberOfFrames) {
    const int frames = GetParam();
    const ProgramResult r =
        Run({"--start", "--software", "--data-dir", DataDir("d"), "--frames", std::to_string(frames)});
    ExpectCleanEnd(r);
    EXPECT_NE(r.out.find("frames " + std::to_string(frames) + " in"), std::string::npos) << r.Describe();
}

INSTANTIATE_TEST_SUITE_P(Frames, FramesTest, ::testing::Values(1, 2, 20, 60, 300, 900));

// SIGINT and SIGTERM end the window like closing it. The signal goes once the play room is
// open (the log says so), so the shutdown has a scene with a controller to end.
TEST_F(ShutdownTest, SignalsEndTheWindowThroughTheSameShutdown) {
    for (const int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig);
        ProgramOptions o;
        o.args = {"--start", "--software", "--data-dir", DataDir("s" + std::to_string(sig))};
        o.env = DummyDrivers();
        o.env["QUORLIN_LOG"] = "1";
        bool sent = false;
        o.onError = [&sent, sig](const std::string& err, pid_t pid) {
            if (!sent && err.find("game_room_play_room enter") != std::string::npos) {
                sent = true;
                ::kill(pid, sig);
            }
        };
        const ProgramResult r = RunProgram(o);
        EXPECT_TRUE(sent) << r.Describe();
        ExpectCleanEnd(r);
    }
}

} // namespace
} // namespace QuorlinAppTest
