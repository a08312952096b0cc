// quorlin-load, the built executable, against a server of the test's own: a bounded run of a
// few simulated players, every step answered and stored.
#include "ServerFixture.h"
#include "server/ServerDatabase.h"
#include "tests/support/RunCommand.h"

namespace ServerTest {
namespace {

class LoadGenerator : public ServerFixture {};

TEST_F(LoadGenerator, TwentyPlayersPlayASittingWithoutAnError) {
    auto config = Config();
    config.clockMs = nullptr; // the players sign with the real clock
    StartServer(std::move(config));
    const auto run = QuorlinTest::RunCommand(QUORLIN_LOAD_EXE, {"--server", "127.0.0.1:" + std::to_string(server->Port()),
                                                                "--players", "20", "--concurrency", "4", "--seconds",
                                                                "120", "--events", "5", "--run-id", "t1"},
                                             QuorlinTest::StandardError::WithOutput);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("players 20 of 20 (completed 20)"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\nerrors 0\n"), std::string::npos) << run.output;
    for (const char* endpoint : {"device_id", "list", "info", "unlock", "report", "push_token", "events", "push_poll"})
        EXPECT_NE(run.output.find(std::string("\n") + endpoint + " "), std::string::npos) << endpoint;
    // Each player is a device of its own, with what its sitting stored.
    auto& db = server->Database();
    for (const char* udid : {"load-t1-0", "load-t1-19"}) {
        EXPECT_EQ(db.Events(udid).size(), 5u) << udid;
        EXPECT_EQ(db.UnlockedSongs(udid).size(), 1u) << udid;
        EXPECT_TRUE(db.PushToken(udid).has_value()) << udid;
    }
}

TEST_F(LoadGenerator, RefusesTargetsOffLoopbackAndWrongCounts) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--server", "10.0.0.1:80"}, {"--server", "127.0.0.1:0"}, {}, {"--server", "127.0.0.1:9", "--players", "0"},
             {"--server", "127.0.0.1:9", "--seconds", "0"}}) {
        const auto run = QuorlinTest::RunCommand(QUORLIN_LOAD_EXE, args, QuorlinTest::StandardError::WithOutput);
        EXPECT_EQ(run.status, 2) << run.output;
    }
}

} // namespace
} // namespace ServerTest
