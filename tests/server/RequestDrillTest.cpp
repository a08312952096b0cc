// Planned 503s: the first N requests to a path fail as a server in trouble answers, and then the
// path serves as usual; other paths are never touched.
#include "ServerFixture.h"

#include "server/RequestDrill.h"
#include "server/ServerOptions.h"

#include <atomic>
#include <thread>

namespace {

using Quorlin::Server::DrillRule;
using Quorlin::Server::RequestDrill;
using Quorlin::Server::ServerOptions;

// Gives these tests a suite name of their own. GoogleTest does not allow TEST and TEST_F in one
// suite, hence the separate RequestDrillOptions below.
class RequestDrillTest : public ServerTest::ServerFixture {};

TEST_F(RequestDrillTest, TheFirstRequestsToThePathFailAndTheRestAreServed) {
    auto config = Config();
    config.failFirst = {DrillRule{"/app_config", 2}};
    StartServer(std::move(config));
    for (int i = 0; i < 2; ++i) {
        const Answer a = Get(Signed("/app_config"));
        EXPECT_EQ(a.http, 503) << i;
        EXPECT_EQ(a.envelope.value("err_msg", ""), "failing on purpose (--fail-first)");
    }
    EXPECT_EQ(Get(Signed("/app_config")).http, 200);
    // Another path was never part of the drill.
    EXPECT_EQ(Get(Signed("/quorlin/stage/list")).http, 200);
}

TEST(RequestDrillOptions, ReadsRulesAndRefusesNonsense) {
    // Answers every variable with empty text, so the machine's real environment cannot influence
    // the parse.
    const auto env = [](const char*) { return std::string(); };
    // Covers both spellings of the option. In the joined one the first "=" ends the option name
    // and the second separates path and count.
    const auto o = ServerOptions::Parse({"--fail-first", "/app_config=1", "--fail-first=/common/time/sync=3"}, env);
    ASSERT_TRUE(o.error.empty()) << o.error;
    ASSERT_EQ(o.config.failFirst.size(), 2u);
    EXPECT_EQ(o.config.failFirst[0].path, "/app_config");
    EXPECT_EQ(o.config.failFirst[0].count, 1u);
    EXPECT_EQ(o.config.failFirst[1].path, "/common/time/sync");
    EXPECT_EQ(o.config.failFirst[1].count, 3u);
    // In order: no count, no leading slash, a count of zero, a count that is no number, no path,
    // and a count just above one million.
    for (const char* bad : {"/app_config", "app_config=1", "/app_config=0", "/app_config=x", "=2", "/a=1000001"})
        EXPECT_FALSE(ServerOptions::Parse({"--fail-first", bad}, env).error.empty()) << bad;
}

TEST(RequestDrillOptions, CountsEachPathOnItsOwnAcrossThreads) {
    // Four threads ask 50 times each, 200 calls for a rule of 100. Exactly 100 must fail; a count
    // that was not decremented atomically could let more through.
    RequestDrill drill({DrillRule{"/a", 100}, DrillRule{"/b", 1}});
    std::atomic<int> failed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i)
                if (drill.ShouldFail("/a")) ++failed;
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failed.load(), 100);
    // "/b" still has its single failure after "/a" was used up, so the counts are not shared.
    EXPECT_TRUE(drill.ShouldFail("/b"));
    EXPECT_FALSE(drill.ShouldFail("/b"));
    EXPECT_FALSE(drill.ShouldFail("/c"));
}

} // namespace
