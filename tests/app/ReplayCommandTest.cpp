// `quorlin play --replay-out` and `quorlin replay` as a player runs them: a headless play's
// replay played back headless prints the same result and exits 0, in the window on the dummy
// drivers it plays and ends cleanly, and files that are not replays this build can play are
// refused with their reason and status 2.
#include <fstream>
#include <iterator>

#include "AppTestSupport.h"

namespace QuorlinAppTest {
namespace {

class ReplayCommandTest : public AppTest {
protected:
    std::string Record() {
        const std::string replay = (root / "play.qrpl").string();
        const ProgramResult r =
            Run({"play", "--headless", "--tutorial", "--autoplay", "--fps", "30", "--json", "--replay-out", replay});
        EXPECT_TRUE(r.exited && r.status == 0) << r.Describe();
        recordedOut = r.out;
        return replay;
    }
    std::string recordedOut;
};

TEST_F(ReplayCommandTest, AHeadlessPlaybackPrintsTheRecordedResult) {
    const std::string replay = Record();
    const ProgramResult r = Run({"replay", replay, "--headless", "--json"});
    ASSERT_TRUE(r.exited && r.status == 0) << r.Describe();
    EXPECT_EQ(r.out, recordedOut);
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
}

TEST_F(ReplayCommandTest, WithADataFolderThePlayKeepsItsReplayThere) {
    const std::string data = DataDir("data");
    const ProgramResult play =
        Run({"play", "--headless", "--tutorial", "--autoplay", "--fps", "30", "--data-dir", data});
    ASSERT_TRUE(play.exited && play.status == 0) << play.Describe();
    std::vector<std::filesystem::path> kept;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(data) / "replays"))
        kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    const ProgramResult r = Run({"replay", kept[0].string(), "--headless"});
    EXPECT_TRUE(r.exited && r.status == 0) << r.Describe();
    EXPECT_EQ(r.out, play.out);
}

TEST_F(ReplayCommandTest, TheWindowPlaysAReplayAndEndsCleanly) {
    const std::string replay = Record();
    const ProgramResult r = Run({"replay", replay, "--json", "--frames", "20"});
    ASSERT_TRUE(r.exited && r.status == 0) << r.Describe();
    EXPECT_NE(r.out.find("\"summary\""), std::string::npos) << r.out;
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
}

TEST_F(ReplayCommandTest, FilesThatAreNotPlayableReplaysAreRefused) {
    const std::string replay = Record();
    std::ifstream in(replay, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto write = [&](const char* name, const std::string& content) {
        const std::string path = (root / name).string();
        std::ofstream(path, std::ios::binary) << content;
        return path;
    };
    std::string damaged = bytes;
    damaged[damaged.size() / 2] = static_cast<char>(damaged[damaged.size() / 2] ^ 0x10);
    std::string otherRules = bytes;
    otherRules[6] = static_cast<char>(otherRules[6] + 1);
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    const std::vector<Case> cases = {
        {{"replay", write("truncated.qrpl", bytes.substr(0, bytes.size() - 30)), "--headless"}, "truncated"},
        {{"replay", write("damaged.qrpl", damaged), "--headless"}, "damaged"},
        // Another rules version without a matching checksum is damage; the reader's own tests
        // cover a sound file of other rules.
        {{"replay", write("other-rules.qrpl", otherRules), "--headless"}, "damaged"},
        {{"replay", write("text.qrpl", "hello"), "--headless"}, "not a replay file"},
        {{"replay", (root / "missing.qrpl").string(), "--headless"}, "cannot read the replay file"},
        {{"replay", replay, "--headless", "--beatmap", Asset("Data/defbpm.json")}, "not the one the replay"},
        {{"replay"}, "which replay file"},
    };
    for (const auto& c : cases) {
        const ProgramResult r = Run(c.args);
        EXPECT_TRUE(r.exited && r.status == 2) << c.message << ": " << r.Describe();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
}

} // namespace
} // namespace QuorlinAppTest
