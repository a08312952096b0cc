// Pushes and deep links reaching the built game: a push queued on the game's own server before
// the game starts arrives with its first poll and opens the push view (and a notification);
// `quorlin open` with no game running starts the game with the link, and the main list opens
// it; a running game (the window on SDL's dummy drivers) takes a link through its inbox and
// refuses a message over the cap; unknown songs end in the failure toast, not a play.
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "AppTestSupport.h"
#include "platform/core/UnixSocketListener.h"

namespace QuorlinAppTest {
namespace {

namespace fs = std::filesystem;

// Keeps only the lines that begin with '{', so plain text printed between the JSON events is
// passed over. A line that begins so but is not valid JSON makes parse throw, which fails the
// test.
std::vector<nlohmann::json> Lines(const std::string& out) {
    std::vector<nlohmann::json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line.front() == '{') lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// A line without an event or a label reads as having an empty one, so summaries and other objects
// do not match and need no filtering first.
bool HasEvent(const std::vector<nlohmann::json>& lines, const std::string& event, const std::string& label) {
    for (const auto& l : lines)
        if (l.value("event", "") == event && l.value("label", "") == label) return true;
    return false;
}

// One row of `quorlin stages`. The flag decides which button the push view is expected to show.
struct Song {
    std::string sid, aid, title;
    bool locked = false;
};

// Compared with the toast's text by the scripts, so it must match the game's wording exactly.
const char* kFailureToast = "Loading failed. Please try again later.";

// One data folder for the suite, past its first launch (the guide played), so each run stays on
// the main list; every test copies it.
class PushFlowTest : public AppTest {
protected:
    // Plays the first launch once into a folder named after this process, so that test processes
    // running side by side do not share it, then reads the song table from `quorlin stages`. A
    // failed launch is only recorded here; SetUp asserts on it, so each test reports the reason.
    static void SetUpTestSuite() {
        prepared = fs::temp_directory_path() / ("quorlin-push-prepared-" + std::to_string(::getpid()));
        fs::remove_all(prepared);
        ProgramOptions o;
        o.args = {"--data-dir", prepared.string(), "--headless",
                  "--autoplay", "--script",        std::string(QUORLIN_SCRIPTS_DIR) + "/first_launch.script"};
        o.env = DummyDrivers();
        const auto r = RunProgram(o);
        preparedOk = r.exited && r.status == 0;
        if (!preparedOk) preparedWhy = r.Describe();
        o.args = {"--data-dir", prepared.string(), "stages"};
        const auto s = RunProgram(o);
        std::istringstream in(s.out);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> cells;
            std::stringstream cs(line);
            for (std::string c; std::getline(cs, c, '\t');)
                cells.push_back(c);
            // Cells 0 to 2 are sid, aid and title, and cell 5 is the lock: a row s1, a1, Name, x,
            // y, yes becomes a locked song s1/a1. The header row and lines with fewer than six
            // cells are skipped.
            if (cells.size() < 6 || cells[0] == "sid") continue;
            songs.push_back({cells[0], cells[1], cells[2], cells[5] == "yes" || cells[5] == "true" || cells[5] == "1"});
        }
    }
    // The error code overload keeps a failed removal from throwing after the tests are done.
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(prepared, ec);
    }

    // The catalogue is checked before the prepared folder, so a build without one skips the tests
    // instead of failing them on a launch or a song list that could not work.
    void SetUp() override {
        AppTest::SetUp();
        if (!std::filesystem::exists(std::filesystem::path(QUORLIN_DEMO_CATALOGUE_DIR) / "catalogue.json"))
            GTEST_SKIP() << "this build makes no demo catalogue";
        ASSERT_TRUE(preparedOk) << preparedWhy;
        ASSERT_FALSE(songs.empty()) << "`quorlin stages` listed nothing";
        data = root / "d";
        fs::copy(prepared, data, fs::copy_options::recursive);
        // No socket file is there when a test begins, so one found after a run was left by that
        // run. Removing a missing file is no error.
        fs::remove(data / "quorlin.sock");
    }

    // The id comes from the settings copied out of the prepared folder, so the first launch must
    // already have stored it: the lookups go through a const object, which cannot add a missing
    // key.
    std::string Udid() const {
        std::ifstream in(data / "settings.json");
        const auto j = nlohmann::json::parse(in);
        return j["values"]["UDIDManager_UniqueDeviceIDKey"]["string"].get<std::string>();
    }

    // Writes the push straight into the server database inside this test's data folder, before the
    // game is run on it. The token ties it to this installation: a device id of abc gives
    // desktop-abc, so a token built from another id would address another device.
    ProgramResult QueuePush(const std::string& sid, const std::string& aid) {
        ProgramOptions o;
        o.exe = QUORLIN_SERVER_EXE;
        o.args = {"push",
                  "--db",
                  (data / "local-server.db").string(),
                  "--token",
                  "desktop-" + Udid(),
                  "--sid",
                  sid,
                  "--aid",
                  aid,
                  "--text",
                  "A new song is waiting",
                  "--title",
                  "Quorlin"};
        return RunProgram(o);
    }

    // Each call overwrites the same run.script, so a script has to be run before the next one is
    // made.
    std::string Script(const std::string& text) {
        const auto path = root / "run.script";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // The words in `before` go between the data folder and the flags, so {"open", link} runs as
    // --data-dir d open link --headless and so on. The script's path is pushed last because it is
    // the value of --script. Logging is switched on for the checks that search standard error.
    ProgramResult RunScript(const std::string& script, std::vector<std::string> before = {}) {
        std::vector<std::string> args = {"--data-dir", data.string()};
        args.insert(args.end(), before.begin(), before.end());
        for (const char* a : {"--headless", "--autoplay", "--json", "--script"})
            args.push_back(a);
        args.push_back(script);
        return Run(args, {{"QUORLIN_LOG", "1"}});
    }

    // Filled once by SetUpTestSuite and only read by the tests; what a run changes stays in its
    // own copy, `data`.
    static inline fs::path prepared;
    static inline bool preparedOk = false;
    static inline std::string preparedWhy;
    static inline std::vector<Song> songs;
    fs::path data;
};

TEST_F(PushFlowTest, AQueuedPushReachesTheRunningGameAndOpensItsSong) {
    const Song& song = songs.front();
    const auto queued = QueuePush(song.sid, song.aid);
    ASSERT_EQ(queued.status, 0) << queued.Describe();
    // A locked song is offered through the ad button instead of the play button, so the script
    // waits for the one that fits the first song listed.
    const std::string button = song.locked ? "ADButton" : "PlayButton";
    const auto r = RunScript(Script("wait scene MainRoom timeout 10\n"
                                    "wait node Canvas/PushView/Panel timeout 60\n"
                                    "wait 0.2\n"
                                    "expect text Canvas/PushView/Panel/Title \"" +
                                    song.title +
                                    "\"\n"
                                    "wait node Canvas/PushView/Panel/Buttons/" +
                                    button +
                                    "\n"
                                    "click Canvas/PushView/Panel/CloseButton\n"
                                    "wait 1\n"
                                    "expect scene MainRoom\n"
                                    "quit\n"));
    ASSERT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    const auto lines = Lines(r.out);
    // Two events are expected: one for the push being handled and one for its view opening.
    EXPECT_TRUE(HasEvent(lines, "push", "perform")) << r.out;
    EXPECT_TRUE(HasEvent(lines, "push", "open")) << r.out;
    // The desktop notification went out too (recorded on a headless run).
    EXPECT_NE(r.err.find("notification: Quorlin | A new song is waiting"), std::string::npos) << r.err;
}

// The panel opens even though the song cannot be found. The script then clicks its play button and
// waits two seconds, so a play started by mistake would have changed the scene by the time it is
// checked.
TEST_F(PushFlowTest, APushForAnUnknownSongShowsTheToastAndStartsNothing) {
    // Queueing has to succeed with ids that name no song, since the failure under test is the
    // game's, when it looks the song up.
    ASSERT_EQ(QueuePush("no-such-stage", "no-such-song").status, 0);
    const auto r = RunScript(Script("wait scene MainRoom timeout 10\n"
                                    "wait node Canvas/PushView/Panel timeout 60\n"
                                    "wait node ErrorTips/Panel timeout 10\n"
                                    "expect text ErrorTips/Panel/TipText \"" +
                                    std::string(kFailureToast) +
                                    "\"\n"
                                    "click Canvas/PushView/Panel/Buttons/PlayButton\n"
                                    "wait 2\n"
                                    "expect scene MainRoom\n"
                                    "quit\n"));
    ASSERT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
}

TEST_F(PushFlowTest, WithNoGameRunningOpenStartsTheGameWhichOpensTheLink) {
    const Song& song = songs.front();
    struct Case {
        std::string link;
        std::string script;
    };
    const Case cases[] = {
        {"quorlin://open?sid=" + song.sid + "&aid=" + song.aid,
         "wait scene MainRoom timeout 10\nwait node Canvas/PushView/Panel timeout 10\nwait 0.2\n"
         "expect text Canvas/PushView/Panel/Title \"" +
             song.title + "\"\nquit\n"},
        // An unknown song: the view cannot find it and says so; nothing plays.
        {"quorlin://open?sid=no-such-stage&aid=no-such-song",
         "wait scene MainRoom timeout 10\nwait node ErrorTips/Panel timeout 10\n"
         "expect text ErrorTips/Panel/TipText \"" +
             std::string(kFailureToast) + "\"\nwait 2\nexpect scene MainRoom\nquit\n"},
    };
    // The cases share one data folder, so the second run starts from what the first left, and the
    // socket has to be gone after each.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const auto r = RunScript(Script(c.script), {"open", c.link});
        ASSERT_TRUE(r.exited) << r.Describe();
        EXPECT_EQ(r.status, 0) << r.Describe();
        EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
        EXPECT_FALSE(fs::exists(data / "quorlin.sock"));
    }
}

// The window in real time on the dummy drivers: once the main list is up, an oversized message
// is refused whole and a link of the game opens its view; the run then ends cleanly.
TEST_F(PushFlowTest, ARunningGameTakesALinkThroughItsInbox) {
    const Song& song = songs.front();
    const fs::path socket = data / "quorlin.sock";
    bool oversizedRefused = false;
    bool sent = false;
    ProgramOptions o;
    o.args = {"--data-dir", data.string(), "--start", "--frames", "900"};
    o.env = DummyDrivers();
    o.env["QUORLIN_LOG"] = "1";
    o.bound = std::chrono::seconds(90);
    // RunProgram calls this from its own read loop, on this thread, so the captured flags need no
    // lock. The text is cumulative: the marker is found even when split between two chunks, and it
    // stays there afterwards, which is why `sent` guards against sending again.
    o.onError = [&](const std::string& err, pid_t) {
        if (sent || err.find("PushStartup >> main list shown") == std::string::npos) return;
        sent = true;
        // The link is 19 characters of prefix plus 5000 digits, 5019 bytes in all. The refusal is
        // read from what Send returns to the sender.
        oversizedRefused =
            !Quorlin::Platform::UnixSocketListener::Send(socket, "quorlin://open?sid=" + std::string(5000, '1'));
        // This result is not kept; the log line checked after the run shows that the link was
        // taken and opened its view.
        Quorlin::Platform::UnixSocketListener::Send(socket, "quorlin://open?sid=" + song.sid + "&aid=" + song.aid);
    };
    const auto r = RunProgram(o);
    ASSERT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.status, 0) << r.Describe();
    // Checked before the refusal: if the main list never showed, nothing was sent and
    // oversizedRefused would be false for the wrong reason.
    ASSERT_TRUE(sent) << r.err;
    EXPECT_TRUE(oversizedRefused);
    EXPECT_NE(r.err.find("OpenUrlManager >> opened a push view"), std::string::npos) << r.err;
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    EXPECT_FALSE(fs::exists(socket));
}

} // namespace
} // namespace QuorlinAppTest
