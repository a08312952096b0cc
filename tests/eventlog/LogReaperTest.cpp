// Batching, upload, failures and launches of the event log's worker, against a loopback server
// on the headless backend's virtual time.
#include "services/LogReaper.h"

#include <gtest/gtest.h>

#include <chrono>

#include "EventLogFixture.h"
#include "platform/core/Log.h"
#include "services/LogJournal.h"

namespace EventLogTest {
namespace {

using Korvo::Game::LogEvent;
using Korvo::Game::LogJournal;
using Korvo::Game::LogReaper;

// Runs the reaper through whole launches and checks three places against each other: the queue in
// memory, the documents the server received, and the journal on disk. Enqueue and Init feed the
// worker, RunFrames moves the timer, and Settle comes before the checks on an upload. An accepted
// batch must leave both queue and journal, while a failed one stays in both with a higher retry
// count. The later tests replace the reaper to act out a kill, or call FlushOnQuit to act out a
// clean quit.
TEST_F(ReaperTest, TheHundredAndFirstEventUploadsAllOfThemAsOneGzipDocument) {
    Init();
    Enqueue(100);
    Settle();
    EXPECT_TRUE(Uploads().empty());
    // This is the hundredth event, index 99, which the checks on doc["data"][99] look at. It is
    // changed in memory before the next event sets off the upload.
    queue.back().extra.reset(); // one event without extra or refer
    Enqueue(1);
    Settle();
    const auto docs = Uploads();
    ASSERT_EQ(docs.size(), 1u);
    const auto& doc = docs[0];
    ASSERT_EQ(doc["data"].size(), 101u);
    std::vector<std::string> keys;
    for (auto it = doc["data"][0].begin(); it != doc["data"][0].end(); ++it)
        keys.push_back(it.key());
    // The uploaded shape differs from the journal's: the time is called "timestamp" here and "ts"
    // there, and retry_count and open_url are not sent.
    EXPECT_EQ(keys,
              (std::vector<std::string>{"log_id", "label", "session_id", "is_active", "event", "timestamp", "extra"}));
    EXPECT_FALSE(doc["data"][99].contains("extra"));
    EXPECT_FALSE(doc["data"][99].contains("refer"));
    EXPECT_EQ(doc["data"][100]["log_id"], "e100");
    EXPECT_TRUE(doc["header"]["ts"].is_number_integer());
    EXPECT_TRUE(doc["header"]["appid"].is_string());

    const auto requests = server.Requests();
    ASSERT_FALSE(requests.empty());
    const auto& r = requests.back();
    const auto encoding = r.headers.find("Content-Encoding");
    ASSERT_NE(encoding, r.headers.end());
    EXPECT_EQ(encoding->second, "gzip");
    EXPECT_NE(r.target.find("/service/log/event?appid="), std::string::npos);
    EXPECT_TRUE(queue.empty());
    EXPECT_TRUE(Replayed().empty());
}

TEST_F(ReaperTest, AHeaderTsThatIsNotANumberIsTheDeviceClock) {
    auto hooks = Quorlin::App::ServiceSetup::PlatformHooks();
    hooks.abFlags = [] { return nlohmann::ordered_json{{"ts", "soon"}}; }; // a flag that shadows "ts"
    Korvo::Utility::ServiceHooks::Install(hooks);
    Init();
    Enqueue(101);
    Settle();
    const auto docs = Uploads();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_TRUE(docs[0]["header"]["ts"].is_number_integer());
    // The bound also fixes the unit: the clock in milliseconds is above it, while a value in
    // seconds would be far below.
    EXPECT_GT(docs[0]["header"]["ts"].get<int64_t>(), 1600000000000);
}

TEST_F(ReaperTest, AFailedUploadCountsOnItsBatchAndTheNextTryWaitsForTheTimer) {
    // A success code is not enough: a 204, or a page without the envelope, counts as a failure
    // just like a 500 or a time-out.
    const std::vector<std::pair<Answer, const char*>> failures = {
        {Answer::Status500, "HTTP 500"},
        {Answer::Status204, "HTTP 204"},
        {Answer::NotAnEnvelope, "a page that is not the envelope"},
        {Answer::RefusalEnvelope, "an envelope with a failure status"},
        {Answer::Hang, "no answer within the time-out"},
    };
    Init();
    int attempts = 0;
    for (std::size_t round = 0; round < failures.size(); ++round) {
        const auto& [mode, name] = failures[round];
        SCOPED_TRACE(name);
        answer = mode;
        if (round == 0) {
            // The 101st event starts the upload, so the batch is indexes 0 to 100 and the other 49
            // events wait. That is why queue[100] carries the count below and queue[101] stays at
            // 0.
            Enqueue(150); // offline: only one attempt is ever in flight
        } else {
            backend.RunFrames(180); // the timer's tick starts the next try
        }
        Settle();
        ++attempts;
        EXPECT_EQ(static_cast<int>(Uploads().size()), attempts);
        EXPECT_EQ(queue.size(), 150u);
        EXPECT_EQ(queue[100].retryCount, static_cast<int>(round) + 1);
        EXPECT_EQ(queue[101].retryCount, 0);
        // More events and the app's pause do not try again before the tick.
        Enqueue(1, "more");
        // Takes the extra event out of memory again so that the queue is back at 150. Its add
        // record stays in the journal, so the disk holds one more event after each round: 151
        // after the first, 155 after the fifth.
        queue.pop_back();
        reaper->ForceProcess();
        Settle();
        EXPECT_EQ(static_cast<int>(Uploads().size()), attempts);
        // The counts are on disk.
        const auto onDisk = Replayed();
        ASSERT_EQ(onDisk.size(), 150u + round + 1);
        EXPECT_EQ(onDisk[0].retryCount, static_cast<int>(round) + 1);
        server.Release();
    }
    answer = Answer::Accept;
    backend.RunFrames(180);
    Settle();
    // Five failures have not cost the batch its place: the sixth try carries its 101 events and
    // leaves 49.
    EXPECT_EQ(static_cast<int>(Uploads().size()), attempts + 1);
    EXPECT_EQ(queue.size(), 150u - 101u);
}

TEST_F(ReaperTest, ALaunchLoadsTheKilledLaunchsQueueWithoutSpentOrOverflowingEvents) {
    nlohmann::ordered_json file = nlohmann::ordered_json::array();
    for (int i = 0; i < 2500; ++i) {
        auto e = MakeEvent("old" + std::to_string(i));
        // A count of 4 is spent and 3 is not, so of the 2500 events old3 alone is refused for its
        // retries.
        e.retryCount = i == 3 ? 4 : 3;
        file.push_back(e);
    }
    WriteText(reaper->QueueFilePath(), file.dump() + "\n");
    {
        LogJournal journal(reaper->JournalPath());
        ASSERT_TRUE(journal.AppendEvent(MakeEvent("journaled")));
    }
    queue.push_back(MakeEvent("early")); // made in this launch before set-up
    Init();

    ASSERT_EQ(queue.size(), 2001u); // checked before each append: one more than the cap
    EXPECT_EQ(queue[0].logID, "early");
    EXPECT_EQ(queue[1].logID, "old0");
    EXPECT_EQ(queue[4].logID, "old4"); // old3 had used up its retries
    EXPECT_EQ(dropped.front(), "old3:retries");
    // One early event, 2499 unspent old ones and the journaled one make 2501. The queue stops at
    // 2001, so 500 overflow. The journaled event is the last of them because the old file is read
    // before the journal.
    EXPECT_EQ(dropped.size(), 1u + 500u); // the spent one, then the overflow with the journaled one
    EXPECT_EQ(dropped.back(), "journaled:queue_full");
    // The loaded queue is what the disk now says; the old file is gone.
    EXPECT_EQ(Replayed().size(), 2001u);
    EXPECT_FALSE(std::filesystem::exists(reaper->QueueFilePath()));
}

TEST_F(ReaperTest, EventsOnDiskSurviveAKillAndComeBackInOrder) {
    Init();
    Enqueue(5);
    // A kill: nothing more is written, the next launch reads the journal.
    reaper = std::make_unique<LogReaper>();
    reaper->FilePath = dir.string();
    std::deque<LogEvent> next;
    next.push_back(MakeEvent("new"));
    reaper->Init(next, Korvo::Game::LogConfig("", 4, 100, 180));
    ASSERT_EQ(next.size(), 6u);
    EXPECT_EQ(next[0].logID, "new");
    EXPECT_EQ(next[1].logID, "e0");
    EXPECT_EQ(next[5].logID, "e4");
    EXPECT_EQ(next[5].extra, MakeEvent("e4").extra);
    reaper.reset(); // before `next` goes
}

TEST_F(ReaperTest, ABadQueueFileIsDiscardedAndReported) {
    const std::string good = nlohmann::ordered_json(MakeEvent("g")).dump();
    struct Case {
        const char* name;
        std::string text;
        std::size_t loaded;
        bool reported;
    };
    // A document that cannot be used as a whole loads nothing and is reported, while bad elements
    // in a valid list are skipped without a report and the good one is kept. The oversized case is
    // a valid empty list, two brackets longer than the limit, so nothing but its size can reject
    // it.
    const std::vector<Case> cases = {
        {"not JSON", "{{{ nope", 0, true},
        {"not a list", R"({"log_id": "x"})", 0, true},
        {"wrong element types", "[1, \"two\", null, [], {\"event\": \"no id\"}, " + good + "]", 1, false},
        {"truncated", "[" + good + ", " + good.substr(0, good.size() / 2), 0, true},
        {"oversized", "[" + std::string(LogReaper::kMaxQueueFileBytes, ' ') + "]", 0, true},
        {"empty", "", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int reports = 0;
        auto hooks = Quorlin::App::ServiceSetup::PlatformHooks();
        hooks.handleException = [&](const std::exception&) { ++reports; };
        Korvo::Utility::ServiceHooks::Install(hooks);
        // A journal left by the case before would add its event to this one's count.
        std::filesystem::remove(reaper->JournalPath());
        WriteText(reaper->QueueFilePath(), c.text);
        auto fresh = std::make_unique<LogReaper>();
        fresh->FilePath = dir.string();
        std::deque<LogEvent> q;
        fresh->Init(q, Korvo::Game::LogConfig("", 4, 100, 180));
        EXPECT_EQ(q.size(), c.loaded);
        EXPECT_EQ(reports > 0, c.reported);
        EXPECT_FALSE(std::filesystem::exists(fresh->QueueFilePath()));
        // The queue was declared after the reaper and would be destroyed first, so the reaper has
        // to go before the scope ends.
        fresh.reset();
    }
}

TEST_F(ReaperTest, QuitUploadsWhatIsQueuedWithinItsBound) {
    for (int i = 0; i < 250; ++i)
        queue.push_back(MakeEvent("q" + std::to_string(i))); // e.g. a killed launch's
    Init();
    EXPECT_TRUE(reaper->FlushOnQuit(std::chrono::milliseconds(2000)));
    const auto docs = Uploads();
    // 250 events go up as 101, 101 and 48.
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[2]["data"].size(), 250u - 2 * 101);
    EXPECT_TRUE(Replayed().empty());
    EXPECT_FALSE(reaper->flag);
}

TEST_F(ReaperTest, QuitStopsAtTheFirstFailedBatch) {
    answer = Answer::Status500;
    for (int i = 0; i < 250; ++i)
        queue.push_back(MakeEvent("q" + std::to_string(i)));
    Init();
    EXPECT_FALSE(reaper->FlushOnQuit(std::chrono::milliseconds(2000)));
    // Carrying on after the failure would give three uploads here. Stopping leaves the later
    // batches for the next launch.
    EXPECT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Replayed().front().retryCount, 1);
}

TEST_F(ReaperTest, QuitWithAHungUploadGivesUpAtItsBoundAndKeepsTheEvents) {
    answer = Answer::Hang;
    // Set far above the quit bound of 200 ms, so that the request's own time-out cannot be what
    // ends the wait.
    reaper->UploadTimeoutMs = 60000;
    Init();
    Enqueue(101); // in flight and held by the server
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(reaper->FlushOnQuit(std::chrono::milliseconds(200)));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::seconds(10)); // bounded, not the request's own minute
    EXPECT_EQ(queue.size(), 101u);
    // Giving up counts as one failed try and is written to disk. The late result after Release
    // must not count it a second time, so retryCount is still 1 at the end.
    EXPECT_EQ(Replayed().front().retryCount, 1);
    server.Release();
    backend.RunFrames(2); // the cancelled transfer's late result changes nothing
    EXPECT_EQ(queue.size(), 101u);
    EXPECT_EQ(queue.front().retryCount, 1);
}

TEST_F(ReaperTest, TextThatIsNotUtf8IsReplacedSoTheUploadStillParses) {
    Init();
    Enqueue(100);
    // Changed directly in the queue, so the bad bytes reach the upload without passing through the
    // journal's own replacement first.
    queue[7].label = "bad \xff label";
    queue[8].extra = nlohmann::ordered_json{{"k", std::string("\xc3(")}};
    Enqueue(1);
    Settle();
    const auto docs = Uploads();
    ASSERT_EQ(docs.size(), 1u);
    ASSERT_FALSE(docs[0].is_discarded());
    EXPECT_EQ(docs[0]["data"][7]["label"], "bad \xef\xbf\xbd label");
    EXPECT_TRUE(queue.empty());
}

} // namespace
} // namespace EventLogTest
