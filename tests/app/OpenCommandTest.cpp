// `quorlin open URL` against an inbox on the data directory's socket, standing for the running
// game's: the link arrives whole; links of other schemes, malformed or oversized ones are
// refused before anything is sent; with no game running the command starts the game with it.
#include "ProgramRun.h"

#include "platform/core/UnixSocketListener.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <mutex>

namespace QuorlinAppTest {
namespace {

namespace fs = std::filesystem;

class OpenCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        dataDir = fs::temp_directory_path() / ("quorlin-open-" + std::to_string(::getpid()));
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
    }
    void TearDown() override {
        inbox.Stop();
        fs::remove_all(dataDir);
    }
    ProgramResult Open(const std::string& url) {
        ProgramOptions o;
        o.args = {"--data-dir", dataDir.string(), "open", url};
        o.bound = std::chrono::seconds(30);
        return RunProgram(o);
    }
    void StartInbox() {
        inbox.Start(dataDir / "quorlin.sock", 4096, [this](std::string m) {
            std::lock_guard lock(mutex);
            received.push_back(std::move(m));
        });
    }
    fs::path dataDir;
    Quorlin::Platform::UnixSocketListener inbox;
    std::mutex mutex;
    std::vector<std::string> received;
};

TEST_F(OpenCommandTest, TheLinkReachesTheRunningGame) {
    StartInbox();
    const auto r = Open("quorlin://open?sid=s1&aid=a1");
    ASSERT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.status, 0) << r.Describe();
    std::lock_guard lock(mutex);
    EXPECT_EQ(received, (std::vector<std::string>{"quorlin://open?sid=s1&aid=a1"}));
}

TEST_F(OpenCommandTest, RefusedLinksAndNoGame) {
    StartInbox();
    struct Case {
        std::string url;
        int status;
    };
    const Case cases[] = {
        {"https://example.invalid/?sid=1", 2},
        {"file:///etc/passwd", 2},
        {"quorlin://open?sid=" + std::string(5000, '1'), 2},
        {"quorlin://open?sid=1 2", 2},
        {"not a link", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 40));
        const auto r = Open(c.url);
        ASSERT_TRUE(r.exited) << r.Describe();
        EXPECT_EQ(r.status, c.status) << r.Describe();
        EXPECT_FALSE(HasSanitizerReport(r.err));
    }
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(received.empty());
    }
}

// With no game running the link starts one (here the window on SDL's dummy drivers, ended
// after a few frames) instead of being refused.
TEST_F(OpenCommandTest, WithNoGameRunningTheLinkStartsTheGame) {
    ProgramOptions o;
    o.args = {"--data-dir", dataDir.string(), "open", "quorlin://open?sid=s1&aid=a1", "--frames", "5"};
    o.env = DummyDrivers();
    o.bound = std::chrono::seconds(60);
    const auto r = RunProgram(o);
    ASSERT_TRUE(r.exited) << r.Describe();
    EXPECT_EQ(r.status, 0) << r.Describe();
    EXPECT_NE(r.err.find("starting the game with it"), std::string::npos) << r.err;
    EXPECT_FALSE(HasSanitizerReport(r.err));
    // The game's own inbox was up while it ran and is gone after it.
    EXPECT_FALSE(fs::exists(dataDir / "quorlin.sock"));
}

} // namespace
} // namespace QuorlinAppTest
