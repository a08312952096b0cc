// The local message inbox: one message per connection, this user only (mode 0600), capped, a
// stale socket file replaced, anything else at the path left alone.
#include "platform/core/UnixSocketListener.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Quorlin::Platform::UnixSocketError;
using Quorlin::Platform::UnixSocketListener;

class UnixSocketListenerTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("quorlin-sock-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = dir / "inbox.sock";
    }
    void TearDown() override {
        listener.Stop();
        fs::remove_all(dir);
    }
    void Start(std::size_t cap = 64) {
        listener.Start(path, cap, [this](std::string m) {
            std::lock_guard lock(mutex);
            messages.push_back(std::move(m));
        });
    }
    std::vector<std::string> Messages() {
        std::lock_guard lock(mutex);
        return messages;
    }

    fs::path dir, path;
    UnixSocketListener listener;
    std::mutex mutex;
    std::vector<std::string> messages;
};

TEST_F(UnixSocketListenerTest, DeliversOneMessagePerConnectionToThisUserOnly) {
    Start();
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "nobody else can connect";

    // Send waits for the listener's receipt, which comes after the handler ran.
    EXPECT_TRUE(UnixSocketListener::Send(path, "quorlin://open?sid=1"));
    EXPECT_TRUE(UnixSocketListener::Send(path, "second"));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"quorlin://open?sid=1", "second"}));
}

TEST_F(UnixSocketListenerTest, AMessageOverTheCapIsRefusedWhole) {
    Start(64);
    EXPECT_TRUE(UnixSocketListener::Send(path, std::string(64, 'a')));
    EXPECT_FALSE(UnixSocketListener::Send(path, std::string(65, 'b')));
    EXPECT_FALSE(UnixSocketListener::Send(path, std::string(100000, 'c')));
    EXPECT_EQ(Messages(), (std::vector<std::string>{std::string(64, 'a')}));
}

TEST_F(UnixSocketListenerTest, NobodyListeningAndStalePaths) {
    EXPECT_FALSE(UnixSocketListener::Send(path, "x")) << "no listener";

    // A running listener keeps its path; a second one is refused.
    Start();
    UnixSocketListener second;
    EXPECT_THROW(second.Start(path, 64, {}), UnixSocketError);
    listener.Stop();
    EXPECT_FALSE(fs::exists(path)) << "removed on stop";

    // A regular file at the path is never replaced.
    std::ofstream(path) << "mine";
    EXPECT_THROW(Start(), UnixSocketError);
    EXPECT_TRUE(fs::is_regular_file(path));
    fs::remove(path);

    // A path too long for a socket address.
    UnixSocketListener third;
    EXPECT_THROW(third.Start(dir / std::string(200, 'n'), 64, {}), UnixSocketError);
}

} // namespace
