// The clock offset: the formula as the server and the game agree on it, one measurement against
// a loopback server, and every answer that must leave the offset alone.
#include "ManagerFixture.h"

#include "platform/core/Time.h"

namespace QuorlinTest {
namespace {

using Korvo::Game::TimeCorrectionManager;

constexpr const char* kPath = "/common/time/sync";

// The first case is 5000 - 1000 + 301 / 2, that is 4000 + 150 with the half millisecond dropped;
// the last is 1000 - 2000 + 1 / 2, which leaves -1000.
TEST(TimeCorrectionOffsetTest, IsTheServerTimeMinusT0PlusHalfTheRoundTripTruncated) {
    // One round trip more than the midpoint (5000 - 1150 = 3850): kept as the server expects it.
    EXPECT_EQ(TimeCorrectionManager::Offset(1000, 1301, 5000), 4150);
    EXPECT_EQ(TimeCorrectionManager::Offset(1000, 1000, 1000), 0);
    EXPECT_EQ(TimeCorrectionManager::Offset(2000, 2001, 1000), -1000) << "the odd millisecond dropped";
}

TEST(TimeCorrectionOffsetTest, CurrentServerTimestampTruncatesTowardZero) {
    Quorlin::Platform::Time::SetWallClockSource([] { return int64_t{1000}; });
    TimeCorrectionManager m;
    EXPECT_EQ(m.CurrentServerTimestamp(), 1000) << "no offset before the first measurement";
    m.deltaMilliseconds = 1.9;
    EXPECT_EQ(m.CurrentServerTimestamp(), 1001);
    m.deltaMilliseconds = -1.9;
    // 1000 - 1.9 is 998.1, cut to 998. Cutting the offset to -1 first would give 999, so the sum
    // is what gets truncated.
    EXPECT_EQ(m.CurrentServerTimestamp(), 998);
    // No fixture here restores the clock, so the test does it itself.
    Quorlin::Platform::Time::Reset();
}

class TimeCorrectionManagerTest : public ManagerFixture {
protected:
    void Measure() {
        auto task = manager.FetchServerTimeDeltaAsync();
        ASSERT_TRUE(Finish(task));
        EXPECT_FALSE(task.IsFaulted()) << "never raises";
    }
    TimeCorrectionManager manager;
};

TEST_F(TimeCorrectionManagerTest, OneMeasurementSetsTheOffsetFromTheServersClock) {
    const int64_t device = Quorlin::Platform::Time::WallClockMs();
    const int64_t server = device + 3'600'000; // an hour ahead
    Script(kPath, {{200, Envelope(R"({"timestamp":)" + std::to_string(server) + "}")}});
    Measure();
    const double delta = manager.deltaMilliseconds;
    // Taken after the answer, so it covers the whole measurement: t0 is at most elapsed after
    // device, and half the round trip is at most half of elapsed. The offset can thus differ from
    // one hour by no more than elapsed in either direction.
    const int64_t elapsed = Quorlin::Platform::Time::WallClockMs() - device;
    // (server - t0) + (t1 - t0) / 2 with device <= t0 <= t1 <= now.
    EXPECT_GE(delta, 3'600'000 - elapsed);
    EXPECT_LE(delta, 3'600'000 + elapsed);
    // The tolerance is there because two clock reads may fall in neighbouring milliseconds and the
    // offset's fraction is cut.
    EXPECT_NEAR(static_cast<double>(manager.CurrentServerTimestamp() - Quorlin::Platform::Time::WallClockMs()), delta,
                1.0);
    EXPECT_EQ(RequestsTo(kPath), 1);
}

// The refusals cover the number itself (0, negative, beyond 64 bits, the signed 64-bit maximum,
// and 1.7e12, which parses as floating point), its place (missing, a string, a bare list), the
// envelope (status 0, cut-off JSON) and the HTTP status.
TEST_F(TimeCorrectionManagerTest, AnswersWithoutAUsableTimestampKeepThePreviousOffset) {
    const Answer cases[] = {
        {200, Envelope(R"({"timestamp":0})")},
        {200, Envelope(R"({})")},
        {200, Envelope(R"({"timestamp":-5000})")},
        {200, Envelope(R"({"timestamp":99999999999999999999})")},
        {200, Envelope(R"({"timestamp":9223372036854775807})")},
        {200, Envelope(R"({"timestamp":1.7e12})")},
        {200, Envelope(R"({"timestamp":"1700000000000"})")},
        {200, Envelope(R"([1700000000000])")},
        {200, R"({"status":0,"data":{"timestamp":1700000000000}})"},
        {200, R"({"status":1,"data":{"timestamp":17)"},
        {500, "status 500"},
        {204, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body + " " + std::to_string(c.status));
        manager.deltaMilliseconds = 77.0;
        Script(kPath, {c});
        // One capture per case, so lines logged for an earlier answer cannot satisfy the check.
        Quorlin::Platform::LogCapture log;
        Measure();
        EXPECT_EQ(manager.deltaMilliseconds, 77.0);
        EXPECT_FALSE(log.Lines().empty()) << "says why";
    }
    EXPECT_EQ(RequestsTo(kPath), static_cast<int>(std::size(cases))) << "no retry";
    EXPECT_EQ(CrashReports(), 0u);
}

TEST_F(TimeCorrectionManagerTest, AServerThatHangsTimesOutAndKeepsTheOffsetWithoutAReport) {
    manager.timeoutUnitMs = 20; // the 10-second time-out in 200 ms
    manager.deltaMilliseconds = 5.0;
    Script(kPath, {{200, "", true}});
    Measure();
    EXPECT_EQ(manager.deltaMilliseconds, 5.0);
    EXPECT_EQ(CrashReports(), 0u) << "a time-out is not a crash";
    // Lets the held request go before the teardown.
    server->Release();
}

TEST_F(TimeCorrectionManagerTest, FetchRunsInTheBackground) {
    Script(kPath, {{200, Envelope(R"({"timestamp":4102444800000})")}}); // 2100-01-01
    manager.Fetch();
    // The answer is handled while frames run, and none has run since Fetch, so the offset still
    // has its initial 0.
    EXPECT_EQ(manager.deltaMilliseconds, 0.0) << "not awaited";
    ASSERT_TRUE(backend.RunUntil([&] { return manager.deltaMilliseconds != 0.0; }, 20'000'000));
    // The wall clock plus the offset lands near the answered timestamp; the minute below it is
    // slack.
    EXPECT_GT(manager.CurrentServerTimestamp(), int64_t{4102444800000} - 60'000);
}

} // namespace
} // namespace QuorlinTest
