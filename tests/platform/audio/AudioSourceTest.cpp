/*
 * Checks audio sources, the mixer they play into, the null device that drains it, and clip
 * validation, mostly by comparing mixed samples with known integers. In the Rig tests, moving the
 * clock and pumping the device makes the mixer produce samples, which the tap collects in out. A
 * call such as Play or Pause therefore shows up at the sample where the last pump ended, and the
 * order of calls and advances is part of each test. Other tests call Mix directly, drive the
 * device through FrameLoop, or mix on a second thread.
 */
#include "platform/audio/AudioSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <thread>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"

namespace Quorlin::Platform {
namespace {

constexpr int kRate = 1000; // a small device rate keeps sample indices readable

// A mono clip whose sample i is i (so the mixed value tells which clip sample was played).
AudioClipPtr Ramp(int frames, int rate = kRate) {
    std::vector<int16_t> s(static_cast<size_t>(frames));
    // Values start at 1, so a zero in the output can only mean silence: index 0 holds 1 and index
    // 9 holds 10. Past 32767 frames the values would no longer fit int16_t.
    std::iota(s.begin(), s.end(), int16_t{1});
    return std::make_shared<const AudioClip>(std::move(s), rate, 1);
}

// Samples are interleaved, so the count is frames times channels: 30 stereo frames need 60 values.
AudioClipPtr Constant(int frames, int16_t value, int channels = 1, int rate = kRate) {
    return std::make_shared<const AudioClip>(std::vector<int16_t>(static_cast<size_t>(frames * channels), value), rate,
                                             channels);
}

// A mono mixer drained by a null device on a hand-set clock; every mixed sample is recorded,
// scaled back to the clip's integer units.
struct Rig {
    AudioMixer mixer{kRate, 1};
    double clock = 0.0;
    // Declared after mixer and clock because it is built on the one and reads the other. The
    // lambda captures this, so a Rig must not be copied or moved.
    NullAudioDevice device{mixer, [this] { return clock; }};
    std::vector<float> out;

    Rig() {
        device.SetTap([this](std::span<const float> s) {
            for (float v : s)
                out.push_back(v * 32768.0f);
        });
    }
    // t is an absolute time in seconds, not a step: going from 0.25 to 0.55 adds samples 250 to
    // 549.
    void AdvanceTo(double t) {
        clock = t;
        device.Pump();
    }
};

TEST(AudioSource, ScheduledStartBeginsOnTheExactSampleOfTheAudioClock) {
    Rig rig;
    AudioSource source(rig.mixer);
    source.SetClip(Ramp(100));
    rig.AdvanceTo(0.25);
    // 0.5 s is sample 500. Only 250 samples are mixed so far, so another 250 silent ones must come
    // first.
    source.PlayScheduled(0.5);
    EXPECT_TRUE(source.IsPlaying());
    rig.AdvanceTo(0.55);

    ASSERT_EQ(rig.out.size(), 550u);
    EXPECT_EQ(rig.out[499], 0.0f);
    EXPECT_EQ(rig.out[500], 1.0f);
    EXPECT_EQ(rig.out[549], 50.0f);
    EXPECT_NEAR(source.GetTime(), 0.050, 1e-9);
}

TEST(AudioSource, PauseKeepsThePositionAndUnPauseContinuesFromIt) {
    Rig rig;
    AudioSource source(rig.mixer);
    source.SetClip(Ramp(1000));
    source.Play();
    rig.AdvanceTo(0.010); // samples 1..10 played
    source.Pause();
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_TRUE(source.IsPaused());
    rig.AdvanceTo(0.110); // 100 ms of silence
    source.UnPause();
    rig.AdvanceTo(0.115);

    ASSERT_EQ(rig.out.size(), 115u);
    EXPECT_EQ(rig.out[9], 10.0f);
    EXPECT_EQ(rig.out[10], 0.0f);
    EXPECT_EQ(rig.out[109], 0.0f);
    // The pause fills indices 10 to 109, and the ramp goes on with 11 where it left off at 10.
    // Five more samples make 15 played, hence the position of 0.015 s.
    EXPECT_EQ(rig.out[110], 11.0f);
    EXPECT_NEAR(source.GetTime(), 0.015, 1e-9);
}

TEST(AudioSource, PauseBeforeTheScheduledStartKeepsTheRestOfTheWait) {
    Rig rig;
    AudioSource source(rig.mixer);
    source.SetClip(Ramp(100));
    source.PlayScheduled(1.0);
    rig.AdvanceTo(0.3);
    source.Pause(); // 0.7 s of the wait still to go
    EXPECT_FALSE(source.IsPlaying());
    // The 1.2 s spent paused must not count towards the wait. Resuming at 1.5 s with 0.7 s left
    // moves the start to 2.2 s, sample 2200.
    rig.AdvanceTo(1.5);
    EXPECT_EQ(rig.out[1200], 0.0f);
    source.UnPause();
    EXPECT_TRUE(source.IsPlaying());
    rig.AdvanceTo(2.3);
    EXPECT_EQ(rig.out[2199], 0.0f);
    EXPECT_EQ(rig.out[2200], 1.0f);
}

TEST(AudioSource, StopsByItselfAtTheEndOfItsClipAndStopRewinds) {
    Rig rig;
    AudioSource source(rig.mixer);
    source.SetClip(Ramp(10));
    source.Play();
    // The clip lasts only 10 ms, so this advance runs past its end and the second half must be
    // zeros.
    rig.AdvanceTo(0.020);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(rig.out[9], 10.0f);
    EXPECT_EQ(rig.out[10], 0.0f);
    EXPECT_EQ(source.GetTime(), 0.0);

    source.Play();
    // Five of the ten samples are played, so Stop has a position other than zero to rewind.
    rig.AdvanceTo(0.025);
    source.Stop();
    EXPECT_EQ(source.GetTime(), 0.0);
    EXPECT_FALSE(source.IsPlaying());
    source.UnPause(); // not paused: nothing happens
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioSource, WithoutAClipNothingPlays) {
    Rig rig;
    AudioSource source(rig.mixer);
    source.Play();
    source.PlayScheduled(0.0);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(source.GetTime(), 0.0);
}

TEST(AudioSource, PlayOnAwakeIsOffUnlessTurnedOn) {
    Rig rig;
    AudioSource source(rig.mixer);
    source.SetClip(Ramp(10));
    EXPECT_FALSE(source.PlayOnAwake());
    source.Awake();
    EXPECT_FALSE(source.IsPlaying());
    source.SetPlayOnAwake(true);
    source.Awake();
    EXPECT_TRUE(source.IsPlaying());
}

TEST(AudioMixer, SumsSourcesWithTheirVolumesAndClampsTheResult) {
    Rig rig;
    AudioSource music(rig.mixer), effect(rig.mixer), loud(rig.mixer);
    music.SetClip(Constant(100, 8000));
    effect.SetClip(Constant(100, 4000));
    effect.SetVolume(0.5f);
    music.Play();
    effect.Play();
    rig.AdvanceTo(0.010);
    // 8000 at full volume plus 4000 at half volume.
    EXPECT_EQ(rig.out[5], 10000.0f);
    EXPECT_EQ(rig.mixer.ActiveVoices(), 2u);

    // Adds 30000 to the 10000 already sounding; the sum of 40000 lies above full scale.
    loud.SetClip(Constant(100, 30000));
    loud.Play();
    rig.AdvanceTo(0.020);
    EXPECT_EQ(rig.out[15], 32768.0f); // clamped at full scale

    effect.SetVolume(7.0f);
    EXPECT_EQ(effect.Volume(), 1.0f);
}

TEST(AudioMixer, ResamplesAClipOfAnotherRateAndSpreadsMonoOverBothChannels) {
    AudioMixer mixer(2 * kRate, 2);
    std::vector<float> out;
    // The clock can stay at zero because PumpTo is given its target time: 0.5 s at 2000 frames per
    // second in two channels makes 2000 floats.
    NullAudioDevice device(mixer, [] { return 0.0; });
    device.SetTap([&](std::span<const float> s) { out.insert(out.end(), s.begin(), s.end()); });
    AudioSource source(mixer);
    source.SetClip(Ramp(100, kRate)); // 0.1 s at half the device rate
    source.Play();
    device.PumpTo(0.5);

    // 100 clip frames become 200 device frames; odd frames fall half-way between clip samples.
    ASSERT_EQ(out.size(), 2000u);
    EXPECT_FLOAT_EQ(out[0] * 32768.0f, 1.0f);
    EXPECT_FLOAT_EQ(out[1] * 32768.0f, 1.0f);
    // Output is interleaved, so 2 * 3 is the left sample of frame 3. That frame sits at clip
    // position 1.5, between the values 2 and 3.
    EXPECT_FLOAT_EQ(out[2 * 3] * 32768.0f, 2.5f);
    // Frame 199 lies at clip position 99.5, beyond the last clip sample, and must still sound;
    // frame 200 is the first silent one.
    EXPECT_NE(out[2 * 199], 0.0f);
    EXPECT_EQ(out[2 * 200], 0.0f);
    EXPECT_FALSE(source.IsPlaying());
}

TEST(AudioMixer, StereoClipIntoAMonoMixerIsAveraged) {
    AudioMixer mixer(kRate, 1);
    std::vector<float> out(4);
    AudioSource source(mixer);
    source.SetClip(std::make_shared<const AudioClip>(std::vector<int16_t>{1000, 3000, 1000, 3000}, kRate, 2));
    source.Play();
    // Asks for four mono frames from a clip of two, so the last two must come out silent.
    mixer.Mix(out.data(), out.size());
    EXPECT_FLOAT_EQ(out[0] * 32768.0f, 2000.0f);
    EXPECT_EQ(out[2], 0.0f);
}

TEST(NullAudioDevice, ConsumesUpToTheVirtualAudioClockOncePerFrame) {
    AudioMixer mixer(48000, 2);
    double now = 0.0;
    NullAudioDevice device(mixer, [&] { return now; });
    device.Start();
    for (int frame = 1; frame <= 3; ++frame) {
        now = frame / 60.0;
        FrameLoop::Instance().RunFrame();
    }
    // Three frames of 1/60 s are 0.05 s, which at 48000 Hz is 2400 frames, 800 for each run of the
    // loop.
    EXPECT_EQ(mixer.MixedFrames(), 2400);
    EXPECT_NEAR(mixer.ClockSeconds(), 0.05, 1e-9);
    now = 0.01; // the clock never runs backwards for a device
    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(mixer.MixedFrames(), 2400);
    device.Stop();
    // A device still running would mix another 45600 frames here.
    now = 1.0;
    FrameLoop::Instance().RunFrame();
    EXPECT_EQ(mixer.MixedFrames(), 2400);
}

TEST(AudioSource, OutlivingItsMixerIsSafe) {
    auto mixer = std::make_unique<AudioMixer>(kRate, 1);
    AudioSource source(*mixer);
    source.SetClip(Ramp(10));
    // The source now has no mixer to play into, yet Play must still work and set its playing
    // state.
    mixer.reset();
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
}

TEST(AudioClip, RejectsMalformedSampleData) {
    EXPECT_THROW(AudioClip({1, 2, 3}, 44100, 2), std::invalid_argument);
    EXPECT_THROW(AudioClip({1, 2}, 0, 1), std::invalid_argument);
    // Three samples do make a whole frame of three channels, so here the channel count itself is
    // refused.
    EXPECT_THROW(AudioClip({1, 2, 3}, 44100, 3), std::invalid_argument);
    const AudioClip clip(std::vector<int16_t>(44100 * 2), 44100, 2);
    EXPECT_FLOAT_EQ(clip.Length(), 1.0f);
    EXPECT_EQ(clip.MemoryBytes(), 44100u * 4);
}

} // namespace
} // namespace Quorlin::Platform

namespace Quorlin::Platform {
namespace {

// A device thread mixing while the main thread creates, drives and destroys sources: the shared
// lock must keep the voice list and the voices consistent (run under the sanitizers).
TEST(AudioMixer, MixesOnAnotherThreadWhileSourcesComeAndGo) {
    AudioMixer mixer(kRate, 2);
    std::atomic<bool> done{false};
    std::thread device([&] {
        std::vector<float> out(256 * 2);
        // The body runs at least once, so MixedFrames is above zero even if the main thread
        // finishes first.
        do
            mixer.Mix(out.data(), 256);
        while (!done.load());
    });
    for (int round = 0; round < 200; ++round) {
        // Both sources are destroyed at the end of the round, possibly in the middle of playing,
        // while the other thread keeps mixing.
        AudioSource a(mixer), b(mixer);
        a.SetClip(Ramp(50));
        b.SetClip(Constant(30, 100, 2));
        a.Play();
        b.PlayScheduled(mixer.ClockSeconds() + 0.01);
        a.Pause();
        a.UnPause();
        b.SetVolume(0.5f);
        (void)a.GetTime();
    }
    done = true;
    device.join();
    // No source is left, so a remaining voice would mean that a destructor failed to remove it.
    EXPECT_EQ(mixer.ActiveVoices(), 0u);
    EXPECT_GT(mixer.MixedFrames(), 0);
}

} // namespace
} // namespace Quorlin::Platform
