#include "content/music/AudioPlayer.h"

#include <gtest/gtest.h>

#include <map>

#include "content/local/SettingManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/Time.h"

namespace Korvo::Game {
namespace {

using namespace Quorlin::Platform;

constexpr double kFps = 60.0;

SettingManager::IntReader Store(std::map<std::string, int> values) {
    return [values](const std::string& key, int fallback) {
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    };
}

AudioClipPtr Silence(double seconds, int rate = 8000) {
    return std::make_shared<const AudioClip>(std::vector<int16_t>(static_cast<size_t>(seconds * rate)), rate, 1);
}

// Virtual time as the headless backend keeps it (frame n: frame clock (float)(n / fps), audio
// clock n / fps) with a null device draining the mixer, so the source's own position can be
// held against the player's clock.
class AudioPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        Time::SetAudioTimeSource([this] { return static_cast<double>(_frame) / kFps; });
        GoTo(0);
    }
    void TearDown() override { Time::Reset(); }

    std::unique_ptr<AudioPlayer> MakePlayer(double songSeconds = 120.0) {
        auto source = std::make_unique<AudioSource>(_mixer);
        auto player = std::make_unique<AudioPlayer>(std::move(source), _settings);
        player->Prepare(Silence(songSeconds));
        return player;
    }
    void GoTo(int64_t frame) {
        _frame = frame;
        Time::SetFrame(frame, static_cast<float>(static_cast<double>(frame) / kFps), static_cast<float>(1.0 / kFps));
        _device.Pump();
    }
    // Reads the clock on every frame up to `frame`, as the play room does; returns the readings.
    std::vector<int64_t> ReadEachFrameUntil(AudioPlayer& player, int64_t frame) {
        std::vector<int64_t> readings;
        while (_frame < frame) {
            GoTo(_frame + 1);
            readings.push_back(player.PlayingTimestamp());
        }
        return readings;
    }
    double MusicMs(AudioPlayer& player) { return player.audioPlayer()->GetTime() * 1000.0; }

    int64_t _frame = 0;
    AudioMixer _mixer{8000, 1};
    NullAudioDevice _device{_mixer};
    SettingManager _settings{Store({})};
};

TEST_F(AudioPlayerTest, FirstPlayWaitsOneSecondThenCountsFrameTimeFromTheLastLeadInFrame) {
    auto player = MakePlayer();
    GoTo(30);
    player->Play();
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_TRUE(player->audioPlayer()->IsPlaying());

    const auto leadIn = ReadEachFrameUntil(*player, 89); // audio clock 1.483 s, start at 1.5 s
    for (int64_t t : leadIn)
        EXPECT_EQ(t, 0);
    EXPECT_EQ(player->Progress(), 0.0f);

    GoTo(90);                                  // the scheduled start
    EXPECT_EQ(player->PlayingTimestamp(), 16); // one frame after the last lead-in reading
    GoTo(150);
    EXPECT_EQ(player->PlayingTimestamp(), 1016);
    // The music itself has played one second; the clock runs a frame ahead of it, no more.
    EXPECT_NEAR(MusicMs(*player), 1000.0, 1.0);
}

TEST_F(AudioPlayerTest, ATenSecondPauseLeavesThePlayingTimeWhereItWas) {
    auto player = MakePlayer();
    player->Play();
    GoTo(60 + 300); // five seconds of music
    player->Pause();
    const int64_t atPause = player->PlayingTimestamp();
    EXPECT_EQ(atPause, 5000);
    EXPECT_FALSE(player->IsPlaying());

    const auto during = ReadEachFrameUntil(*player, _frame + 600);
    for (int64_t t : during)
        EXPECT_EQ(t, atPause);
    EXPECT_NEAR(MusicMs(*player), 5000.0, 1.0);

    player->Play(); // resumes at once, no second lead-in
    EXPECT_EQ(player->PlayingTimestamp(), atPause);
    GoTo(_frame + 60);
    EXPECT_EQ(player->PlayingTimestamp(), atPause + 1000);
    EXPECT_NEAR(MusicMs(*player), 6000.0, 1.0);
}

TEST_F(AudioPlayerTest, APauseDuringTheLeadInHoldsTheClockAtZeroUntilTheRestOfTheLeadInHasRun) {
    auto player = MakePlayer();
    player->Play();  // start scheduled at 1.0 s
    GoTo(18);        // 0.3 s
    player->Pause(); // 0.7 s of lead-in left over
    EXPECT_EQ(player->PlayingTimestamp(), 0);
    GoTo(138); // 2.3 s
    player->Play();

    const auto readings = ReadEachFrameUntil(*player, 138 + 41); // the 0.7 s still owed
    for (int64_t t : readings)
        EXPECT_EQ(t, 0);
    GoTo(138 + 42 + 60);
    EXPECT_NEAR(static_cast<double>(player->PlayingTimestamp()), 1000.0, 17.0);
    // The music waited out the same 0.7 s, so it is still in step with the clock.
    EXPECT_NEAR(MusicMs(*player), static_cast<double>(player->PlayingTimestamp()), 17.0);

    // A later pause keeps the clock where it stands (no jump back by the cut-short lead-in).
    const int64_t beforePause = player->PlayingTimestamp();
    player->Pause();
    EXPECT_NEAR(static_cast<double>(player->PlayingTimestamp()), static_cast<double>(beforePause), 17.0);
    EXPECT_NEAR(MusicMs(*player), static_cast<double>(player->PlayingTimestamp()), 17.0);
}

TEST_F(AudioPlayerTest, DurationIsTheLengthInWholeSeconds) {
    const struct {
        double seconds;
        int64_t duration;
    } cases[] = {{59.9, 59000}, {68.7, 68000}, {60.0, 60000}, {0.5, 0}};
    for (const auto& c : cases) {
        auto player = MakePlayer(c.seconds);
        EXPECT_EQ(player->Duration(), c.duration) << c.seconds;
        EXPECT_NEAR(player->Length(), c.seconds, 1e-3);
        EXPECT_EQ(player->Progress(), 0.0f);
    }
}

TEST_F(AudioPlayerTest, ProgressReachesOneBeforeTheMusicEnds) {
    auto player = MakePlayer(59.9);
    player->Play();
    GoTo(60 + 59 * 60); // 59 s of music
    EXPECT_FLOAT_EQ(player->Progress(), 1.0f);
    EXPECT_TRUE(player->audioPlayer()->IsPlaying());
}

TEST_F(AudioPlayerTest, WithTheMusicSwitchOffTheSongRunsSilentlyOnTheSameClock) {
    SettingManager off(Store({{SettingManager::kBgmOffKey, 1}}));
    auto source = std::make_unique<AudioSource>(_mixer);
    AudioPlayer player(std::move(source), off);
    player.Prepare(Silence(30));
    player.Play();
    EXPECT_EQ(player.audioPlayer()->Volume(), 0.0f);
    ReadEachFrameUntil(player, 120);
    EXPECT_EQ(player.PlayingTimestamp(), 1016);
    EXPECT_NEAR(MusicMs(player), 1000.0, 1.0);
    EXPECT_TRUE(player.audioPlayer()->IsPlaying());

    auto loud = MakePlayer();
    loud->audioPlayer()->SetVolume(0.3f);
    loud->Play();
    EXPECT_EQ(loud->audioPlayer()->Volume(), 1.0f);
}

TEST_F(AudioPlayerTest, AStoppedPlayerForgetsItsSourceAndNeverPlaysAgain) {
    auto player = MakePlayer();
    player->Play();
    GoTo(120);
    player->Stop();
    EXPECT_EQ(player->audioPlayer(), nullptr);
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->PlayingTimestamp(), 0);
    EXPECT_EQ(player->Duration(), 0);
    player->Play();
    player->PreheatPlay();
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(_mixer.ActiveVoices(), 0u);
}

TEST_F(AudioPlayerTest, WithoutAClipPlayDoesNothing) {
    AudioPlayer player(std::make_unique<AudioSource>(_mixer), _settings);
    EXPECT_FALSE(player.audioPlayer()->PlayOnAwake());
    player.Prepare(nullptr);
    player.Play();
    EXPECT_FALSE(player.IsPrepared());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(player.Duration(), 0);
}

TEST(SettingManager, ASwitchIsOffOnlyWhenItsStoredValueIsOne) {
    const struct {
        std::map<std::string, int> stored;
        bool bgm, sound, vibrate;
    } cases[] = {
        {{}, true, true, true},
        {{{"key_setting_bgm_off", 1}}, false, true, true},
        {{{"key_setting_sound_off", 1}, {"key_setting_vibrate_off", 1}}, true, false, false},
        {{{"key_setting_bgm_off", 2}, {"key_setting_sound_off", 0}}, true, true, true},
    };
    for (const auto& c : cases) {
        const SettingManager m(Store(c.stored));
        EXPECT_EQ(m.isBgmOn.Value(), c.bgm);
        EXPECT_EQ(m.isSoundOn.Value(), c.sound);
        EXPECT_EQ(m.isVibrateOn.Value(), c.vibrate);
    }
}

} // namespace
} // namespace Korvo::Game
