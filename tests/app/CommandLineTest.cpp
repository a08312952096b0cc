// What the command line answers: help for every command, the option that lacks its value named,
// unusable folders explained, global options anywhere, no display and no audio said in one line.
#include <fstream>

#include "AppTestSupport.h"

namespace QuorlinAppTest {
namespace {

class CommandLineTest : public AppTest {};

// Runs the program once for each row. In this table status 0 is a run or help text that worked, 2
// a command line that is wrong, and 1 a well-formed command that failed in its work. The fragment
// may appear on either stream, so the table does not tell which one a message belongs to.
TEST_F(CommandLineTest, ArgumentsGetTheirExitStatusAndMessage) {
    const std::string data = DataDir("data");
    // A regular file used as a parent folder: no folder can be created below it, whatever rights
    // the user running the tests has.
    const std::string aFile = (root / "a-file").string();
    // The temporary stream is closed at the end of this statement, so the file exists before the
    // first run.
    std::ofstream(aFile) << "x";
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* fragment; // in standard output or standard error
    };
    // Rows run in this order, and the ones that use data share that folder, so a later run can
    // meet what an earlier one left there.
    const std::vector<Case> cases = {
        {{"play", "--help"}, 0, "usage: quorlin play"},
        {{"stages", "--help"}, 0, "usage: quorlin stages"},
        {{"--start", "--help"}, 0, "usage: quorlin (--stage SID | --start)"},
        {{"--help", "--window"}, 0, "usage: quorlin --window"},
        {{"--headless", "-h"}, 0, "quorlin --headless"},
        {{}, 0, "commands (quorlin COMMAND --help for each)"},
        {{"--start", "--version"}, 0, "quorlin "},
        {{"--stage"}, 2, "--stage needs a value"},
        {{"--data-dir"}, 2, "--data-dir needs a value"},
        {{"--start", "--frames"}, 2, "--frames needs a value"},
        {{"--start", "--frames", "x1"}, 2, "--frames wants a non-negative number"},
        {{"stages", "--content"}, 2, "--content needs a value"},
        {{"--window", "--screenshot"}, 2, "--screenshot needs a value"},
        {{"play", "--beatmap"}, 2, "--beatmap needs a value"},
        {{"play", "--tutorial", "--quit-at", "never"}, 2, "--quit-at wants one of"},
        {{"--frobnicate"}, 2, "unknown argument '--frobnicate'"},
        {{"play", "--headless", "--tutorial"}, 2, "needs --autoplay or --inputs"},
        {{"--start", "--data-dir", aFile + "/sub"}, 1, "cannot create the data folder"},
        {{"--start", "--data-dir", data, "--software", "--frames", "1", "--screenshot",
          (root / "no/such/s.png").string()},
         1,
         "cannot write the screenshot"},
        // Global options after the command, and before it.
        {{"--start", "--software", "--frames", "1", "--data-dir", data}, 0, "frames 1 in"},
        {{"--data-dir", data, "--start", "--software", "--frames", "1"}, 0, "frames 1 in"},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const auto& a : c.args)
            line += a + " ";
        // The trace lasts for one turn of the loop and puts the arguments of the failing row into
        // its message.
        SCOPED_TRACE(line);
        const ProgramResult r = Run(c.args);
        // A program that did not exit by itself has no exit status to compare, so the test stops
        // here.
        ASSERT_TRUE(r.exited) << r.Describe();
        EXPECT_EQ(r.status, c.status) << r.Describe();
        EXPECT_TRUE(r.out.find(c.fragment) != std::string::npos || r.err.find(c.fragment) != std::string::npos)
            << r.Describe();
        // Checked apart from the status, so that a report fails the row even where the expected
        // status came back.
        EXPECT_FALSE(HasSanitizerReport(r.err)) << r.Describe();
    }
}

TEST_F(CommandLineTest, StagesPrintsAPlainTableOnStandardOutput) {
    const ProgramResult r = Run({"stages", "--data-dir", DataDir("data")});
    ASSERT_EQ(r.status, 0) << r.Describe();
    // rfind from position 0 matches only at the very start, so nothing may be printed before the
    // header row. The line with the number of stages goes to standard error and keeps the table
    // free for other programs to read.
    EXPECT_EQ(r.out.rfind("sid\taid\ttitle\tartist\tdifficulty\tlocked\n", 0), 0u) << r.Describe();
    EXPECT_NE(r.err.find(" stages from http://127.0.0.1:"), std::string::npos) << r.Describe();
}

TEST_F(CommandLineTest, WithoutADisplayTheWindowSaysSoAndExits) {
    // No display server and no driver chosen: the window would show nowhere.
    const std::map<std::string, std::optional<std::string>> noDisplay = {
        {"SDL_VIDEODRIVER", std::nullopt}, {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}};
    // Run puts SDL's dummy drivers into the environment first and then applies the given entries.
    // SDL_VIDEODRIVER must therefore be among them, or the dummy driver would serve as a display.
    for (const auto& args : std::vector<std::vector<std::string>>{{"--start", "--data-dir", DataDir("data")},
                                                                  {"play", "--tutorial"},
                                                                  {"--window", "--data-dir", DataDir("data")}}) {
        SCOPED_TRACE(args.front());
        const ProgramResult r = Run(args, noDisplay);
        EXPECT_EQ(r.status, 1) << r.Describe();
        EXPECT_NE(r.err.find("no display (set DISPLAY or use --headless)"), std::string::npos) << r.Describe();
    }
}

TEST_F(CommandLineTest, WithoutAnAudioDeviceTheGameSaysSoOnceAndPlaysOn) {
    // Only the audio driver is replaced; the dummy video driver from Run stays. Reaching status 0
    // after three frames shows that missing sound does not end the game.
    const ProgramResult r = Run({"--start", "--software", "--data-dir", DataDir("data"), "--frames", "3"},
                                {{"SDL_AUDIODRIVER", "no-such-driver"}});
    EXPECT_EQ(r.status, 0) << r.Describe();
    const std::string line = "quorlin: no audio output (";
    const size_t at = r.err.find(line);
    ASSERT_NE(at, std::string::npos) << r.Describe();
    // The search goes on one character after the first hit, so a hit here would be a second copy
    // of the line.
    EXPECT_EQ(r.err.find(line, at + 1), std::string::npos) << "one line only\n" << r.Describe();
    // Messages of the system's sound library must not reach the player's terminal next to the
    // game's own line.
    EXPECT_EQ(r.err.find("ALSA"), std::string::npos) << r.Describe();
}

} // namespace
} // namespace QuorlinAppTest
