// The front door: the engine's pause notification uploads, and an oversized "extra" is capped.
// LogManager is process-wide, so these run on the one instance.
#include "services/LogManager.h"

#include <gtest/gtest.h>

#include "EventLogFixture.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace EventLogTest {
namespace {

using Korvo::Game::LogManager;
using Korvo::Game::LogReaper;

// Drives LogManager from the outside and looks at its shared queue and at what the server
// received. Events enter through OnEvent, wait in Queue, and leave in an upload once the engine
// reports a pause. Because the queue outlives a single test, the tests count from its starting
// size, look at its last element, or clear it when done.
TEST_F(ReaperTest, TheAppGoingToTheBackgroundUploadsWhatIsQueued) {
    LogReaper::Instance().FilePath = dir.string();
    LogManager::Init(Korvo::Game::LogConfig("", 4, 100, 180));
    // Events left by earlier tests would go up in the same document, hence before + 3 below.
    const std::size_t before = LogManager::Queue().size();
    for (int i = 0; i < 3; ++i)
        LogManager::OnEvent(MakeEvent("p" + std::to_string(i)));
    backend.RunFrames(2);
    EXPECT_TRUE(Uploads().empty());

    Quorlin::Platform::Engine::Instance().SendApplicationPause(true);
    backend.RunUntil([] { return !LogReaper::Instance().isReporting; }, 10);
    ASSERT_EQ(Uploads().size(), 1u);
    EXPECT_EQ(Uploads()[0]["data"].size(), before + 3);
    EXPECT_TRUE(LogManager::Queue().empty());
    Quorlin::Platform::Engine::Instance().SendApplicationPause(false);
    LogManager::Quit();
}

TEST(LogManagerExtra, AnExtraOverTheCapKeepsOnlyItsValueAndSize) {
    Quorlin::Platform::LogCapture log;
    Korvo::Game::LogEvent e = MakeEvent("big");
    // The blob alone is 1 MiB, so the recorded size of the whole extra must be greater than 1 <<
    // 20.
    e.extra = nlohmann::ordered_json{{"value", 7}, {"blob", std::string(1 << 20, 'x')}};
    LogManager::OnEvent(e);
    const auto& queued = LogManager::Queue().back();
    ASSERT_TRUE(queued.extra.has_value());
    EXPECT_EQ((*queued.extra)["value"], 7);
    EXPECT_GT((*queued.extra)["extra_dropped_bytes"].get<std::size_t>(), std::size_t{1} << 20);
    EXPECT_FALSE(queued.extra->contains("blob"));
    EXPECT_TRUE(log.Contains("over the cap"));

    // A 1000-byte blob is under the cap and must pass through unchanged.
    e.logID = "small";
    e.extra = nlohmann::ordered_json{{"blob", std::string(1000, 'x')}};
    LogManager::OnEvent(e);
    EXPECT_EQ(LogManager::Queue().back().extra, e.extra);
    LogManager::Queue().clear();
}

} // namespace
} // namespace EventLogTest
