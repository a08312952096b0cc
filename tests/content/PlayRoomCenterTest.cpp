/*
 * Tests the hub's player and its playing time with a simulated clock in place of real audio
 * output. Each test prepares a silent clip, creates a player on a small mixer, starts it and moves
 * time with At(). PlayingTime() is in milliseconds and depends on when it was read before, so the
 * order of At() and the readings matters.
 */
#include "content/hub/PlayRoomCenter.h"

#include <gtest/gtest.h>

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace Korvo::Game {
namespace {

using namespace Quorlin::Platform;

// Makes a mono clip of silence with seconds × rate samples: 30 seconds at the default rate is
// 30000 samples.
std::shared_ptr<const ResourceWrapper> Music(double seconds, int rate = 1000) {
    return std::make_shared<const ResourceWrapper>(
        std::make_shared<const AudioClip>(std::vector<int16_t>(static_cast<size_t>(seconds * rate)), rate, 1));
}

class PlayRoomCenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Time::SetAudioTimeSource([this] { return _audio; });
    }
    // The audio time source captures `this`, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override { Time::Reset(); }
    // Moves the audio clock and the frame clock together, so both agree: At(3.0) sets frame 180 at
    // 60 frames per second.
    void At(double seconds) {
        _audio = seconds;
        Time::SetFrame(static_cast<int64_t>(seconds * 60), static_cast<float>(seconds), 1.0f / 60);
    }

    double _audio = 0.0;
    AudioMixer _mixer{1000, 1};
    PlayRoomCenter _center;
};

TEST_F(PlayRoomCenterTest, PlayingTimeIsZeroWithoutAPlayerAndThePlayersClockWithOne) {
    EXPECT_EQ(_center.PlayingTime(), 0.0f);
    _center.TryDestroyRoom();
    EXPECT_EQ(_center.PlayingTime(), 0.0f);

    _center.Prepare(Music(30));
    _center.CreatePlayer(std::make_unique<AudioSource>(_mixer));
    ASSERT_NE(_center.APlayer(), nullptr);
    EXPECT_TRUE(_center.APlayer()->IsPrepared());
    _center.APlayer()->Play();
    At(0.5);
    // This reading is also a step of the test: playing time counts from here, so 3.0 s gives (3.0
    // - 0.5) × 1000 = 2500.
    EXPECT_EQ(_center.PlayingTime(), 0.0f); // the last reading of the lead-in
    At(3.0);
    EXPECT_EQ(_center.PlayingTime(), 2500.0f);
    EXPECT_EQ(_center.GameSpeed(), GameSpeed::x1);
}

TEST_F(PlayRoomCenterTest, ANewPlayerStopsThePreviousOneAndLogsTheClipLength) {
    _center.Prepare(Music(68.7));
    _center.CreatePlayer(std::make_unique<AudioSource>(_mixer));
    _center.APlayer()->Play();
    EXPECT_EQ(_mixer.ActiveVoices(), 1u);

    LogCapture log;
    _center.CreatePlayer(std::make_unique<AudioSource>(_mixer));
    // The old player's voice is gone and the new one has not been started; creating a player does
    // not play it.
    EXPECT_EQ(_mixer.ActiveVoices(), 0u);
    EXPECT_FALSE(_center.APlayer()->IsPlaying());
    EXPECT_TRUE(log.Contains("length68.7"));
}

TEST_F(PlayRoomCenterTest, TheRulesReadTheirClockFromTheInstalledHub) {
    // Makes this test's hub the current context for the length of the scope, so the static
    // PlayRoomContext calls reach it and not the shared instance.
    ScopedPlayRoomContext scope(&_center);
    _center.Prepare(Music(30));
    _center.CreatePlayer(std::make_unique<AudioSource>(_mixer));
    _center.APlayer()->Play();
    At(0.5);
    // The result is dropped on purpose, as the reading itself sets the start at 0.5 s. The next
    // one at 1.5 s is then 1000 ms.
    PlayRoomContext::PlayingTime();
    At(1.5);
    EXPECT_EQ(PlayRoomContext::PlayingTime(), 1000.0f);
}

TEST(PlayRoomCenterInstance, IsTheInstalledContext) {
    // No scope is set up in this test, so the rules find the shared instance by default.
    EXPECT_EQ(PlayRoomContext::Current(), &PlayRoomCenter::Instance());
}

} // namespace
} // namespace Korvo::Game
