// Result reports kept on disk until the server takes them, against a loopback server whose
// answers the test scripts; the wall clock is the test's, so back-off is exact.
#include "ManagerFixture.h"

#include "platform/core/Time.h"
#include "services/ResultReportOutbox.h"

#include <fstream>

using namespace QuorlinTest;
using Korvo::Game::ResultReportOutbox;
using Json = nlohmann::ordered_json;

namespace {

constexpr const char* kPath = "/quorlin/result/report";

// A complete report, 120 of 300 points by default. Json is ordered_json, so the members keep this
// order and a dump can be compared with the bytes sent.
Json Body(const std::string& clientId, int score = 120) {
    return Json{{"client_id", clientId}, {"sid", "s1e"},     {"aid", "a1"}, {"progress", 80}, {"score", score},
                {"perfect", 40},         {"great", 0},       {"good", 0},   {"miss", 0},      {"has_full_combo", true},
                {"blood", 100},          {"full_score", 300}};
}

const Answer kTaken{200, Envelope(R"({"sid":"s1e"})")};

} // namespace

// Drives the outbox singleton with the test's own device id and clock. Both hooks read members
// through this, so changing now or deviceId takes effect at the next read, and time stands still
// unless a test moves it.
class ResultReportOutboxTest : public ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        auto hooks = Korvo::Utility::ServiceHooks::Current();
        hooks.udid = [this] { return deviceId; };
        Korvo::Utility::ServiceHooks::Install(std::move(hooks));
        Quorlin::Platform::Time::SetWallClockSource([this] { return now; });
        outbox().Open(dir);
    }
    void TearDown() override {
        // A pass still running could call hooks that capture this fixture, so it has to end before
        // the fixture goes.
        Settle();
        outbox().Close();
        ManagerFixture::TearDown();
    }

    static ResultReportOutbox& outbox() { return ResultReportOutbox::Instance(); }

    // Runs frames until no pass is running.
    void Settle() {
        // The limit turns a pass that hangs into a failure. ASSERT leaves just this helper, so the
        // test body goes on after it.
        ASSERT_TRUE(backend.RunUntil([] { return !outbox().Sending(); }, 20'000'000));
    }

    // The requests to the report path, with the bodies the route received (only that route
    // is asked in these tests).
    std::vector<Quorlin::Testing::RecordedRequest> Reports() {
        std::vector<Quorlin::Testing::RecordedRequest> out;
        for (const auto& r : server->Requests())
            if (r.path == kPath) out.push_back(r);
        const auto bodies = Bodies();
        // Pairs requests and bodies by position, which holds as long as both come in the same
        // order; the second bound guards against fewer bodies than requests.
        for (std::size_t i = 0; i < out.size() && i < bodies.size(); ++i)
            out[i].body = bodies[i];
        return out;
    }

    std::vector<std::string> PendingIds() {
        std::vector<std::string> ids;
        for (const auto& e : outbox().Pending())
            ids.push_back(e.body["client_id"]);
        return ids;
    }

    int64_t now = 1'700'000'000'000;
    std::string deviceId = "dev-1";
};

TEST_F(ResultReportOutboxTest, AKeptReportIsOnDiskAtOnceAndLeavesItWhenTheServerTakesIt) {
    Script(kPath, {kTaken});
    ASSERT_TRUE(outbox().Keep(Body("play-1")));
    // Before any frame has run, so before any request could have gone out.
    std::ifstream file(dir / ResultReportOutbox::kFileName);
    const Json stored = Json::parse(file);
    ASSERT_EQ(stored["reports"].size(), 1u);
    EXPECT_EQ(stored["reports"][0]["body"], Body("play-1"));

    Settle();
    EXPECT_TRUE(outbox().Pending().empty());
    const auto sent = Reports();
    ASSERT_EQ(sent.size(), 1u);
    // The body as the game builds it, keys in their order; rjm for this device.
    EXPECT_EQ(sent[0].body, Body("play-1").dump());
    EXPECT_EQ(sent[0].params.find("rjm")->second, ResultReportOutbox::RjmFor(Body("play-1"), "dev-1"));
    EXPECT_EQ(sent[0].params.find("unique_device_id")->second, "dev-1");
}

// Answers 500, 503, 403 and 429 leave the report in the outbox for another try, while 400 and 404
// drop it for good.
TEST_F(ResultReportOutboxTest, WhatTheServerAnswersDecidesWhetherTheReportIsKept) {
    struct Case {
        const char* name;
        Answer answer;
        bool kept;
    };
    const Case cases[] = {
        {"server error", {500, "oops"}, true},
        {"unavailable", {503, "busy"}, true},
        {"signature refused (the clock may be off)", {403, "no"}, true},
        {"too many", {429, "later"}, true},
        {"refused for what it is", {400, R"({"status":-1,"data":null,"err_msg":"\"rjm\" does not match"})"}, false},
        {"unknown stage", {404, "no"}, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "play-" + std::to_string(n++);
        Script(kPath, {c.answer});
        outbox().Keep(Body(id));
        Settle();
        const auto pending = outbox().Pending();
        EXPECT_EQ(!pending.empty(), c.kept) << c.name;
        // The second condition keeps a failed expectation above from indexing an empty list.
        if (c.kept && !pending.empty()) {
            EXPECT_EQ(pending[0].attempts, 1) << c.name;
            // The clock has not moved since the failure, so the due time is exact.
            EXPECT_EQ(pending[0].nextMs, now + ResultReportOutbox::kFirstRetryMs) << c.name;
        }
        // Each case on its own.
        outbox().Close();
        // Removed between Close and Open: a kept report left in the file would show up as pending
        // in the next case.
        std::filesystem::remove(dir / ResultReportOutbox::kFileName);
        outbox().Open(dir);
    }
}

TEST_F(ResultReportOutboxTest, AFailedReportWaitsOutItsBackOffUnlessForcedOrTheServerTakesAnother) {
    // The one scripted answer serves repeated requests, so the second try below fails as well.
    Script(kPath, {{500, "down"}});
    outbox().Keep(Body("play-1"));
    Settle();
    ASSERT_EQ(Reports().size(), 1u);

    // Not due yet: a pass sends nothing.
    now += ResultReportOutbox::kFirstRetryMs - 1;
    // Passing false asks for due reports alone, and one millisecond before nextMs there are none.
    auto early = outbox().SendAsync(false);
    ASSERT_TRUE(Finish(early));
    EXPECT_EQ(Reports().size(), 1u);
    // Due: tried again, failing again doubles the wait.
    now += 1;
    auto due = outbox().SendAsync(false);
    ASSERT_TRUE(Finish(due));
    EXPECT_EQ(Reports().size(), 2u);
    ASSERT_EQ(outbox().Pending().size(), 1u);
    EXPECT_EQ(outbox().Pending()[0].attempts, 2);
    // With R as the first delay, the failure at T set the due time to T + R; the second failure,
    // at T + R, sets it to T + 3R.
    EXPECT_EQ(outbox().Pending()[0].nextMs, now + 2 * ResultReportOutbox::kFirstRetryMs);

    // The next play's report is taken: the waiting one follows at once, and both leave.
    Script(kPath, {kTaken});
    // Keep starts a pass by itself. play-1 is not due for another two first delays, so its request
    // below can come just from play-2's success.
    outbox().Keep(Body("play-2"));
    Settle();
    const auto sent = Reports();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_NE(sent[2].body.find("play-2"), std::string::npos);
    EXPECT_NE(sent[3].body.find("play-1"), std::string::npos);
    EXPECT_TRUE(outbox().Pending().empty());
}

TEST_F(ResultReportOutboxTest, AtLaunchEveryKeptReportIsTriedOnceMoreAndAServerThatIsDownStopsThePass) {
    Script(kPath, {{500, "down"}});
    outbox().Keep(Body("play-1"));
    Settle();
    outbox().Keep(Body("play-2"));
    Settle();
    // play-1 was not due when play-2 came; play-2 failed and stopped that pass.
    EXPECT_EQ(Reports().size(), 2u);

    // A new launch with the server back: both go, oldest first, whatever their back-off.
    outbox().Close();
    // Reads both reports back from the file. The clock has not moved, so neither is due and an
    // ordinary pass would send nothing.
    outbox().Open(dir);
    Script(kPath, {kTaken});
    outbox().SendAllInBackground();
    Settle();
    const auto sent = Reports();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_NE(sent[2].body.find("play-1"), std::string::npos);
    EXPECT_NE(sent[3].body.find("play-2"), std::string::npos);
    EXPECT_TRUE(outbox().Pending().empty());
}

// RjmFor takes the device id, so a report sent without one could not carry the right rjm; it waits
// in the outbox instead.
TEST_F(ResultReportOutboxTest, WithoutADeviceIdReportsAreKeptAndNotSent) {
    deviceId.clear();
    Script(kPath, {kTaken});
    outbox().Keep(Body("play-1"));
    Settle();
    EXPECT_TRUE(Reports().empty());
    EXPECT_EQ(PendingIds(), std::vector<std::string>{"play-1"});
}

TEST_F(ResultReportOutboxTest, TheFileIsBoundedAndTheOldestGoFirst) {
    // With no device id nothing is sent, so the count changes through Keep alone.
    deviceId.clear();
    for (std::size_t i = 0; i < ResultReportOutbox::kMaxReports + 3; ++i)
        ASSERT_TRUE(outbox().Keep(Body("play-" + std::to_string(i))));
    const auto ids = PendingIds();
    ASSERT_EQ(ids.size(), ResultReportOutbox::kMaxReports);
    // Indexes 0 to kMaxReports + 2 were kept, three too many, so play-0, play-1 and play-2 went.
    EXPECT_EQ(ids.front(), "play-3");
    EXPECT_EQ(ids.back(), "play-" + std::to_string(ResultReportOutbox::kMaxReports + 2));
    // One play kept twice is one report.
    outbox().Keep(Body("play-3", 7));
    EXPECT_EQ(outbox().Pending().size(), ResultReportOutbox::kMaxReports);
    // play-3 stood at the front; keeping it again replaces the entry and moves it to the end with
    // the new score.
    EXPECT_EQ(outbox().Pending().back().body["score"], 7);
    // Bytes too: reports with large members push the oldest out.
    Json big = Body("big");
    big["raids"] = std::vector<std::string>(200, std::string(200, 'r'));
    for (int i = 0; i < 8; ++i) {
        big["client_id"] = "big-" + std::to_string(i);
        outbox().Keep(big);
    }
    EXPECT_LE(std::filesystem::file_size(dir / ResultReportOutbox::kFileName), ResultReportOutbox::kMaxFileBytes);
    EXPECT_EQ(PendingIds().back(), "big-7");
}

TEST_F(ResultReportOutboxTest, ToMakeRoomTheOldestReportsLoseTheirReplaysBeforeAnyReportGoes) {
    deviceId.clear();
    // Six replays of 921600 characters come to 5529600, more than the file may hold, so some have
    // to go.
    const std::string replay(900 * 1024, 'A');
    for (int i = 0; i < 6; ++i) {
        Json body = Body("replayed-" + std::to_string(i));
        body["replay"] = replay;
        ASSERT_TRUE(outbox().Keep(body));
    }
    EXPECT_LE(std::filesystem::file_size(dir / ResultReportOutbox::kFileName), ResultReportOutbox::kMaxFileBytes);
    const auto pending = outbox().Pending();
    ASSERT_EQ(pending.size(), 6u) << "every result is kept";
    EXPECT_FALSE(pending.front().body.contains("replay"));
    EXPECT_FALSE(pending[1].body.contains("replay"));
    // value with a default gives an empty string for a missing replay, so a lost one fails the
    // comparison instead of throwing.
    EXPECT_EQ(pending.back().body.value("replay", ""), replay) << "the newest keeps its replay";
}

TEST_F(ResultReportOutboxTest, ABrokenFileCountsAsEmptyAndBadEntriesAreLeftOut) {
    const std::pair<const char*, std::string> files[] = {
        {"not JSON", "{\"reports\": [trunc"},
        {"not a list", R"({"format": 1, "reports": 5})"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const auto& [name, text] : files) {
        // Written without reopening the outbox, so Pending has to read the file anew. The
        // temporary stream closes at the end of the statement, before that read.
        std::ofstream(dir / ResultReportOutbox::kFileName, std::ios::binary) << text;
        EXPECT_TRUE(outbox().Pending().empty()) << name;
    }
    // The one entry of five that may survive: the others lack a score, give it as text, lack a
    // body, or are the bare number 7.
    Json good{{"body", Body("play-ok")}, {"attempts", 2}, {"next_ms", 5}};
    Json noScore{{"body", Body("play-x")}};
    noScore["body"].erase("score");
    Json textScore{{"body", Body("play-y")}};
    textScore["body"]["score"] = "120";
    Json noBody{{"attempts", 1}};
    std::ofstream(dir / ResultReportOutbox::kFileName, std::ios::binary)
        << Json{{"format", 1}, {"reports", {noScore, good, textScore, noBody, 7}}}.dump();
    const auto pending = outbox().Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].body["client_id"], "play-ok");
    // The stored attempts are read back, so a restart does not begin the back-off again.
    EXPECT_EQ(pending[0].attempts, 2);
    // A body the server could not check is not kept at all.
    Json bad = Body("play-z");
    bad.erase("sid");
    EXPECT_FALSE(outbox().Keep(bad));
}

// The delay is kFirstRetryMs times 2^(attempts - 1), so the fifth failure waits 16 times as long
// as the first. Attempt 1000 would need 2^999, far beyond 64 bits, so the cap has to hold before
// the doubling can overflow.
TEST(ResultReportOutboxDelay, TheWaitDoublesUpToItsCap) {
    EXPECT_EQ(ResultReportOutbox::RetryDelayMs(1), ResultReportOutbox::kFirstRetryMs);
    EXPECT_EQ(ResultReportOutbox::RetryDelayMs(2), 2 * ResultReportOutbox::kFirstRetryMs);
    EXPECT_EQ(ResultReportOutbox::RetryDelayMs(5), 16 * ResultReportOutbox::kFirstRetryMs);
    EXPECT_EQ(ResultReportOutbox::RetryDelayMs(1000), ResultReportOutbox::kMaxRetryMs);
}
