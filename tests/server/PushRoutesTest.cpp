// The push queue and its long poll, in-process on loopback: delivery to the token's device only,
// confirmation by "after", the waits, the caps on size, queue length and open polls, a stop that
// does not wait for a parked poll, and the admin command beside the database.
#include "ServerFixture.h"

#include "server/PushCommand.h"
#include "server/storage/PushQueue.h"

#include <future>
#include <sstream>
#include <thread>

namespace ServerTest {
namespace {

using Quorlin::Server::PushCommand;
using Quorlin::Server::PushQueue;
using Quorlin::Server::PushRefused;

class PushRoutesTest : public ServerFixture {
protected:
    void ReportToken(const std::string& udid, const std::string& token, bool enabled = true) {
        Data(PostJson(Signed("/common/push/token", udid), {{"token", token}, {"enabled", enabled}}));
    }
    Answer Poll(const std::string& udid, int64_t after = 0, int64_t waitMs = 0) {
        return Get(
            Signed("/common/push/poll", udid, {{"after", std::to_string(after)}, {"wait_ms", std::to_string(waitMs)}}));
    }
    int64_t Queue(const std::string& token, const std::string& text,
                  const std::string& url = "local:push?sid=s1e&aid=a1") {
        return server->Pushes().Enqueue(token, "Quorlin", text, {{"open_url", url}}, kNowMs);
    }
};

TEST_F(PushRoutesTest, APushReachesOnlyTheDeviceOfItsTokenUntilConfirmed) {
    StartServer();
    ReportToken("dev-A", "tok-A");
    ReportToken("dev-B", "tok-B");
    const int64_t first = Queue("tok-A", "new song");
    Queue("tok-A", "second");

    Json data = Data(Poll("dev-A"));
    ASSERT_EQ(data["messages"].size(), 2u);
    EXPECT_EQ(data["messages"][0]["body"], "new song");
    EXPECT_EQ(data["messages"][0]["data"]["open_url"], "local:push?sid=s1e&aid=a1");
    EXPECT_EQ(data["messages"][0]["id"], first);
    EXPECT_TRUE(Data(Poll("dev-B"))["messages"].empty()) << "another device's token";

    // Not confirmed yet: answered again; confirmed: gone.
    EXPECT_EQ(Data(Poll("dev-A"))["messages"].size(), 2u);
    const int64_t last = data["last_id"];
    data = Data(Poll("dev-A", last));
    EXPECT_TRUE(data["messages"].empty());
    EXPECT_EQ(data["last_id"], last);
    EXPECT_EQ(server->Pushes().Queued("tok-A"), 0u);
}

TEST_F(PushRoutesTest, AParkedPollIsAnsweredByTheNextPush) {
    StartServer();
    ReportToken("dev-A", "tok-A");
    auto poll = std::async(std::launch::async, [this] {
        httplib::Client c("127.0.0.1", server->Port());
        c.set_read_timeout(30, 0);
        return Read(c.Get(Signed("/common/push/poll", "dev-A", {{"wait_ms", "20000"}})));
    });
    // Whenever the poll parks, the push wakes it; it cannot miss one queued before it parks.
    Queue("tok-A", "wake up");
    const Answer a = poll.get();
    ASSERT_EQ(Data(a)["messages"].size(), 1u);
    EXPECT_EQ(Data(a)["messages"][0]["body"], "wake up");
}

TEST_F(PushRoutesTest, RefusalsOfThePoll) {
    StartServer();
    ExpectFailure(Poll("dev-A"), 404, "no token reported");
    ReportToken("dev-A", "tok-A", false);
    ExpectFailure(Poll("dev-A"), 404, "token disabled");
    ReportToken("dev-A", "tok-A");
    ExpectFailure(Get(Signed("/common/push/poll", "")), 400, "no device");
    ExpectFailure(Get(Signed("/common/push/poll", "dev-A", {{"wait_ms", "25001"}})), 400, "wait over the cap");
    ExpectFailure(Get(Signed("/common/push/poll", "dev-A", {{"after", "-1"}})), 400, "negative after");
    ExpectFailure(Get(Signed("/common/push/poll", "dev-A", {{"after", "1x"}})), 400, "not a number");
    const std::string unsigned_ = "/common/push/poll?unique_device_id=dev-A&ts=" + std::to_string(kNowMs);
    ExpectFailure(Get(unsigned_), 403, "unsigned");
}

TEST_F(PushRoutesTest, ADeviceKeepsAtMostTwoPollsOpen) {
    StartServer();
    ReportToken("dev-A", "tok-A");
    std::vector<std::future<Answer>> parked;
    for (int i = 0; i < 2; ++i) {
        parked.push_back(std::async(std::launch::async, [this] {
            httplib::Client c("127.0.0.1", server->Port());
            c.set_read_timeout(30, 0);
            return Read(c.Get(Signed("/common/push/poll", "dev-A", {{"wait_ms", "20000"}})));
        }));
    }
    // Both parked (each re-parks between its looks at the table, so both are seen at once in
    // some moment); then a third is refused. Bounded so a broken server fails rather than hangs.
    bool parkedBoth = false;
    for (long spin = 0; spin < 200'000'000 && !parkedBoth; ++spin) {
        parkedBoth = server->Pushes().Waiting() == 2;
        if (!parkedBoth) std::this_thread::yield();
    }
    ASSERT_TRUE(parkedBoth);
    ExpectFailure(Poll("dev-A"), 429, "a third poll");
    ReportToken("dev-B", "tok-B");
    EXPECT_EQ(Poll("dev-B").http, 200) << "other devices are not affected";
    // Stopping the server ends the parked polls (they are woken, not left to their 20 s).
    server->Stop();
    for (auto& p : parked)
        p.wait();
}

TEST_F(PushRoutesTest, TheQueueCapsSizeAndLength) {
    StartServer();
    auto& q = server->Pushes();
    EXPECT_THROW(q.Enqueue("", "t", "b", Json::object(), kNowMs), PushRefused);
    EXPECT_THROW(q.Enqueue(std::string(5000, 't'), "t", "b", Json::object(), kNowMs), PushRefused);
    EXPECT_THROW(q.Enqueue("tok", "t", std::string(5000, 'x'), Json::object(), kNowMs), PushRefused);
    EXPECT_THROW(q.Enqueue("tok", "t", "b", {{"open_url", 5}}, kNowMs), PushRefused);
    EXPECT_THROW(q.Enqueue("tok", "t", "b", Json::array(), kNowMs), PushRefused);

    // A flood keeps the newest kMaxQueuedPerToken.
    int64_t last = 0;
    for (size_t i = 0; i < PushQueue::kMaxQueuedPerToken + 50; ++i)
        last = q.Enqueue("tok", "t", "n" + std::to_string(i), Json::object(), kNowMs);
    EXPECT_EQ(q.Queued("tok"), PushQueue::kMaxQueuedPerToken);
    const auto taken = q.Take("tok", 0);
    ASSERT_EQ(taken.size(), PushQueue::kMaxTakenAtOnce);
    EXPECT_EQ(taken.front().message["body"], "n50");
    EXPECT_EQ(q.Take("tok", last).size(), 0u);

    // Text that is not UTF-8 is stored with replacement characters, not refused with a crash.
    q.Enqueue("tok2", "t", "bad \xFF byte", Json::object(), kNowMs);
    EXPECT_EQ(q.Take("tok2", 0).at(0).message["body"], "bad \xEF\xBF\xBD byte");
}

TEST_F(PushRoutesTest, TheAdminCommandQueuesIntoTheDatabaseOfARunningServer) {
    const std::string db = DatabaseFor(root / "server.db");
    auto config = Config();
    config.databasePath = db;
    StartServer(config);
    ReportToken("dev-A", "tok-A");

    std::ostringstream out, err;
    const auto env = [](const char*) { return std::string(); };
    ASSERT_EQ(PushCommand::Run({"--db", db, "--token", "tok-A", "--sid", "s1h", "--content", content.string(), "--text",
                                "Try the hard one"},
                               env, out, err),
              0)
        << err.str();
    EXPECT_NE(out.str().find("queued push"), std::string::npos);
    // Queued by another connection: the poll finds it on its next look at the table.
    const Json data = Data(Get(Signed("/common/push/poll", "dev-A", {{"wait_ms", "5000"}})));
    ASSERT_EQ(data["messages"].size(), 1u);
    EXPECT_EQ(data["messages"][0]["data"]["open_url"], "local:push?sid=s1h&aid=a1");
    EXPECT_EQ(data["messages"][0]["body"], "Try the hard one");

    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case bad[] = {
        {{"--token", "t", "--sid", "s"}, 2},                                                  // no text
        {{"--token", "t", "--sid", "s", "--text", "x"}, 2},                                   // no aid, no content
        {{"--token", "t", "--sid", "nope", "--text", "x", "--content", content.string()}, 1}, // unknown sid
        {{"--bogus", "1"}, 2},
        {{"--db", db, "--token", "t", "--sid", "s", "--aid", "a", "--text", std::string(5000, 'x')}, 1},
    };
    for (const auto& c : bad) {
        std::ostringstream o, e;
        EXPECT_EQ(PushCommand::Run(c.args, env, o, e), c.status) << c.args[0];
        EXPECT_FALSE(e.str().empty());
    }
    EXPECT_EQ(PushCommand::OpenUrlFor("s 1", "a&b"), "local:push?sid=s%201&aid=a%26b");
}

} // namespace
} // namespace ServerTest
