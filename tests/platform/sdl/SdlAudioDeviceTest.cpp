#include "platform/backends/sdl/SdlAudioDevice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"

using namespace Quorlin::Platform;

namespace {

// The callback body is driven by hand with explicit times: the clock's arithmetic is checked
// without a sound card or a real callback thread.
TEST(SdlAudioDevice, ClockIsConsumedFramesMinusTheQueuedBufferAdvancedByElapsedTime) {
    AudioMixer mixer(48000, 2);
    SdlAudioDevice device(mixer, 1024);
    std::vector<float> buf(2 * 1024);

    EXPECT_EQ(device.ClockAt(5.0), 0.0); // nothing played yet
    device.Pull(buf.data(), 1024, 10.0);
    EXPECT_EQ(mixer.MixedFrames(), 1024);
    EXPECT_DOUBLE_EQ(device.ClockAt(10.0), 0.0); // all of it still queued
    EXPECT_NEAR(device.ClockAt(10.01), 480.0 / 48000, 1e-9);
    // Never past what the device was handed.
    EXPECT_NEAR(device.ClockAt(11.0), 1024.0 / 48000, 1e-9);

    device.Pull(buf.data(), 1024, 10.02);
    EXPECT_NEAR(device.ClockAt(10.02), 1024.0 / 48000, 1e-9);
    EXPECT_NEAR(device.ClockAt(10.03), (1024.0 + 480) / 48000, 1e-9);
}

TEST(SdlAudioDevice, ClockNeverRunsBackwards) {
    AudioMixer mixer(48000, 2);
    SdlAudioDevice device(mixer, 1024);
    std::vector<float> buf(2 * 1024);
    device.Pull(buf.data(), 1024, 0.0);
    const double late = device.ClockAt(1.0); // capped at 1024 frames
    // The next callback comes early (its buffer is still mostly queued).
    device.Pull(buf.data(), 1024, 1.0);
    EXPECT_GE(device.ClockAt(1.0), late);
    EXPECT_GE(device.ClockAt(0.5), late); // a reading from an earlier time
}

TEST(SdlAudioDevice, OutputOffsetShiftsTheClockBackAndIsClamped) {
    AudioMixer mixer(48000, 2);
    SdlAudioDevice device(mixer, 1024);
    std::vector<float> buf(2 * 4800);
    device.Pull(buf.data(), 4800, 0.0);
    const double base = device.ClockAt(0.0);
    device.SetOutputOffsetMs(40);
    EXPECT_NEAR(device.ClockAt(0.0), base - 0.040, 1e-9);
    device.SetOutputOffsetMs(-25);
    EXPECT_NEAR(device.ClockAt(0.0), base + 0.025, 1e-9);
    device.SetOutputOffsetMs(1000000);
    EXPECT_EQ(device.OutputOffsetMs(), SdlAudioDevice::kMaxOffsetMs);
}

TEST(SdlAudioDevice, ScheduledStartBeginsOnItsSample) {
    AudioMixer mixer(48000, 1);
    SdlAudioDevice device(mixer, 512);
    auto clip = std::make_shared<const AudioClip>(std::vector<int16_t>(48000, 16384), 48000, 1, "tone");
    AudioSource source(mixer);
    source.SetClip(clip);
    source.PlayScheduled(1000.0 / 48000);
    std::vector<float> out(2048, 0.0f);
    for (size_t at = 0; at < out.size(); at += 512) device.Pull(out.data() + at, 512, 0.0);
    size_t first = out.size();
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] != 0.0f) {
            first = i;
            break;
        }
    }
    EXPECT_EQ(first, 1000u);
}

TEST(SdlAudioDevice, RealDeviceOnTheDummyDriverAdvancesTheClock) {
    // SDL's dummy driver calls back on its own thread without a sound card.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    AudioMixer mixer(48000, 2);
    SdlAudioDevice device(mixer, 512);
    device.Start();
    ASSERT_TRUE(device.IsStarted());
    // Waits for the device thread by its mixed-frame count, not a fixed sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (mixer.MixedFrames() < 2048 && std::chrono::steady_clock::now() < deadline) std::this_thread::yield();
    EXPECT_GE(mixer.MixedFrames(), 2048);
    EXPECT_GT(device.Clock(), 0.0);
    EXPECT_LE(device.Clock(), mixer.ClockSeconds());
    device.Stop();
    EXPECT_FALSE(device.IsStarted());
}

} // namespace
