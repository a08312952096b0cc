#include "services/Tracker.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/SettingsStore.h"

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
    EXPECT_EQ(Quorlin::Platform::SettingsStore::Instance().GetInt("af_game_15_second"), 1);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace Korvo::Game
