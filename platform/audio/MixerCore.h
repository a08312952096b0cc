#pragma once
// Internal to platform/audio: the state the mixer and its sources share. Everything here is
// guarded by Core::lock.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"

namespace Quorlin::Platform {

enum class VoiceState { Stopped, Scheduled, Playing, Paused };

struct AudioSource::Voice {
    AudioClipPtr clip;
    VoiceState state = VoiceState::Stopped;
    float volume = 1.0f;
    // Mixer frame at which a scheduled voice starts.
    int64_t startFrame = 0;
    // Frames of a scheduled wait that were still to go when the voice was paused.
    int64_t pausedWait = 0;
    // Position in clip frames, 32.32 fixed point, so resampling steps add up exactly.
    uint64_t position = 0;
};

struct AudioMixer::Core {
    Core(int rate, int ch) : sampleRate(rate), channels(ch) {}

    const int sampleRate;
    const int channels;
    mutable std::mutex lock;
    std::vector<std::shared_ptr<AudioSource::Voice>> voices;
    // Written under the lock by Mix; read without it by the clock readers.
    std::atomic<int64_t> mixedFrames{0};
    float masterVolume = 1.0f;
};

} // namespace Quorlin::Platform
