/*
 * Checks how tracking calls turn into event log records, counter pairs and attribution events.
 * TrackerTest replaces the three sinks with vectors, and TrackerStoreTest adds a settings store on
 * disk for flags and ids that last as long as an installation. The last test leaves the sinks
 * alone and reads LogManager's queue instead. The sinks are process-wide and capture the fixture,
 * so TearDown has to reset them.
 */
#include "services/Tracker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/SettingsStore.h"
#include "services/AnalyticsSdk.h"
#include "services/AttributionSdk.h"
#include "services/LogManager.h"

namespace Korvo::Game {
namespace {

class TrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Tracker::SetEventLogSink([this](const LogEvent& e) { events.push_back(e); });
        Tracker::SetCounterSink([this](const std::string& e, const std::string& l) { counted.push_back(e + "/" + l); });
        Tracker::SetAttributionSink([this](const std::string& e, const Tracker::AFValues&) { af.push_back(e); });
    }
    void TearDown() override { Tracker::ResetSinks(); }
    std::vector<LogEvent> events;
    std::vector<std::string> counted;
    std::vector<std::string> af;
};

// Category and event are joined with an underscore. An empty category, event or label drops the
// whole call, so one of the four calls arrives, in the event log and at the counter alike.
TEST_F(TrackerTest, SendJoinsCategoryAndEventAndDropsEmptyParts) {
    Tracker::Send("home", "setting", "click_feedback");
    Tracker::Send("", "setting", "x");
    Tracker::Send("home", "", "x");
    Tracker::Send("home", "setting", "");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].event, "home_setting");
    EXPECT_EQ(events[0].label, "click_feedback");
    EXPECT_FALSE(events[0].extra.has_value());
    EXPECT_EQ(events[0].logID.size(), 32u);
    EXPECT_NE(events[0].logID, events[0].sessionId);
    EXPECT_EQ(counted, std::vector<std::string>{"home_setting/click_feedback"});
}

TEST_F(TrackerTest, ValueJoinsACopyOfExtraInItsOrderAndReplacesAnEarlierValue) {
    Tracker::Extra extra = Tracker::Extra::object();
    extra["sid"] = "s";
    extra["value"] = "old";
    extra["aid"] = "a";
    Tracker::ServerLog("play", "end", nlohmann::json(42), std::string("push"), extra);
    ASSERT_EQ(events.size(), 1u);
    const auto& e = *events[0].extra;
    std::vector<std::string> keys;
    for (auto it = e.begin(); it != e.end(); ++it) keys.push_back(it.key());
    // 42 takes over the place that "old" had, between sid and aid, rather than moving to the end.
    EXPECT_EQ(keys, (std::vector<std::string>{"sid", "value", "aid"}));
    EXPECT_EQ(e["value"], 42);
    EXPECT_EQ(events[0].refer, "push");
    EXPECT_TRUE(counted.empty());  // the own log only
}

TEST_F(TrackerTest, OnceEventsGoOutOncePerInstallation) {
    auto dir = std::filesystem::temp_directory_path() / ("quorlin-tracker-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    ASSERT_TRUE(Quorlin::Platform::SettingsStore::Instance().Open(dir));
    Tracker::SendAFOnce(Tracker::AFEvent::game15Second);
    Tracker::SendAFOnce(Tracker::AFEvent::game15Second);
    Tracker::SendAF(Tracker::AFEvent::gameBegin);
    EXPECT_EQ(af, (std::vector<std::string>{"game_15_second", "game_begin_1_round_repeat"}));
    // The flag's key is af_ followed by the event's name, and 1 marks it as sent; the second call
    // found it and sent nothing.
    EXPECT_EQ(Quorlin::Platform::SettingsStore::Instance().GetInt("af_game_15_second"), 1);
    std::filesystem::remove_all(dir);
}

// The settings store on a folder of its own, re-read from disk as a new launch would.
class TrackerStoreTest : public TrackerTest {
protected:
    void SetUp() override {
        TrackerTest::SetUp();
        dir = std::filesystem::temp_directory_path() / ("quorlin-tracker-store-" + std::to_string(::getpid()));
        // Leftovers under the same process id, such as a once flag, would hold back events the
        // test expects.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        ASSERT_TRUE(Store().Open(dir));
    }
    void TearDown() override {
        // The store is one instance for the process, so its values are wiped as well as its
        // folder.
        Store().DeleteAll();
        std::filesystem::remove_all(dir);
        TrackerTest::TearDown();
    }
    static Quorlin::Platform::SettingsStore& Store() { return Quorlin::Platform::SettingsStore::Instance(); }
    void Relaunch() { ASSERT_TRUE(Store().Open(dir)); }
    std::filesystem::path dir;
};

TEST_F(TrackerStoreTest, AOnceEventsFlagIsOnDiskBeforeItGoesOutAndAnyNonZeroValueCounts) {
    Tracker::SendAFOnce(Tracker::AFEvent::gameFinishOneRound);
    Relaunch(); // killed right after: the next launch must not send it again
    Tracker::SendAFOnce(Tracker::AFEvent::gameFinishOneRound);
    // The check for a sent event is non-zero, not equal to 1, so finishTutorial stays unsent; the
    // empty name after it sends nothing either.
    Store().SetInt("af_finish_tutorial", 2);
    Tracker::SendAFOnce(Tracker::AFEvent::finishTutorial);
    Tracker::SendAFOnce("");
    EXPECT_EQ(af, std::vector<std::string>{"game_finish_1_round"});
    EXPECT_EQ(Store().GetInt("af_game_finish_1_round"), 1);
}

TEST_F(TrackerStoreTest, TheAttributionIdIsMadeOncePerInstallationAndKept) {
    const std::string id = AttributionSdk::DeviceId();
    EXPECT_EQ(id.size(), 32u);
    // The id has to come from disk after this, so DeviceId must have stored it when making it.
    Relaunch();
    EXPECT_EQ(AttributionSdk::DeviceId(), id);
    EXPECT_EQ(Tracker::AppsFlyerId(), Tracker::AppsFlyerId());
    // An id remembered outside the store would survive this and fail the next check.
    Store().DeleteAll(); // a reinstall
    EXPECT_NE(AttributionSdk::DeviceId(), id);
}

// Both records start from the same fields, so differing logIDs show that ServerLog makes one per
// call. The retryCount of 3 is reset to 0, and a time already set, 1234, is kept.
TEST_F(TrackerTest, APreparedRecordGetsNewIdsAndATimeWhenItHasNone) {
    LogEvent perform;
    perform.event = "push";
    perform.label = "perform";
    perform.openURL = "quorlin://song?sid=1";
    perform.retryCount = 3;
    Tracker::ServerLog(perform);
    LogEvent timed = perform;
    timed.ts = 1234;
    Tracker::ServerLog(timed);
    ASSERT_EQ(events.size(), 2u);
    // The lower bound just tells a real millisecond clock from 0 or a value in seconds; this
    // fixture does not fix the clock.
    EXPECT_GT(events[0].ts, 1600000000000);
    EXPECT_EQ(events[1].ts, 1234);
    EXPECT_EQ(events[0].retryCount, 0);
    EXPECT_EQ(events[0].logID.size(), 32u);
    EXPECT_NE(events[0].logID, events[1].logID);
    EXPECT_EQ(events[0].openURL, perform.openURL);
}

// The call takes a function instead of text, so a disabled sink spares the cost of building the
// text.
TEST_F(TrackerTest, TheDisabledSinkNeverRunsItsProducer) {
    bool ran = false;
    Tracker::SendFirebaseAnalytics([&] {
        ran = true;
        return std::string("x");
    });
    EXPECT_FALSE(ran);
}

// The SDK layers write into the game's event log under their own source names.
TEST(TrackerSdkLayers, CountedPairsAndConversionsBecomeEventLogRecords) {
    auto& queue = LogManager::Queue();
    // The queue is shared, so records from earlier tests would spoil the count of two.
    queue.clear();
    AnalyticsSdk::Start({.appKey = "0123456789abcdef01234567", .channel = "Google Play"});
    AnalyticsSdk::OnEvent("home_setting", "click_feedback");
    AttributionSdk::SetCustomerUserId("udid-1");
    AttributionSdk::TrackEvent("af_purchase", {{"price", "1"}});
    // Start and SetCustomerUserId add no record; they set state that later events carry in extra,
    // as channel and customer_user_id.
    ASSERT_EQ(queue.size(), 2u);
    EXPECT_EQ(queue[0].event, "home_setting");
    EXPECT_EQ(queue[0].label, "click_feedback");
    EXPECT_EQ(queue[0].refer, AnalyticsSdk::kSource);
    EXPECT_EQ((*queue[0].extra)["channel"], "Google Play");
    EXPECT_EQ(queue[1].event, "af_purchase");
    EXPECT_EQ(queue[1].refer, AttributionSdk::kSource);
    EXPECT_EQ((*queue[1].extra)["price"], "1");
    EXPECT_EQ((*queue[1].extra)["customer_user_id"], "udid-1");
    EXPECT_EQ((*queue[1].extra)["afuid"], AttributionSdk::DeviceId());
    EXPECT_NE(queue[0].logID, queue[1].logID);
    queue.clear();
    AnalyticsSdk::Reset();
    AttributionSdk::Reset();
}

} // namespace
} // namespace Korvo::Game
