/*
 * Sums the voices registered in a shared Core into one float block and moves the sample clock on
 * by the length of that block. Mix decides where in the block a voice begins, and MixVoice
 * resamples it and adds it to the output. Voice state, positions and master volume are guarded by
 * the Core's lock, while the frame counter is atomic so that the clock can be read without waiting
 * for a block to finish.
 */
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <stdexcept>

#include "platform/audio/MixerCore.h"

namespace Quorlin::Platform {
namespace {

constexpr float kSampleScale = 1.0f / 32768.0f;
// One clip frame in 32.32 fixed point: the upper 32 bits of a position are the frame index, the
// lower 32 the fraction.
constexpr uint64_t kOne = uint64_t{1} << 32;

// Adds `count` frames of one voice into `out` starting at its position; returns false when the
// clip ended inside the block (the voice is then stopped and rewound).
bool MixVoice(AudioSource::Voice& v, float* out, size_t count, int outChannels, int outRate, float gain) {
    const AudioClip& clip = *v.clip;
    const int16_t* data = clip.Data().data();
    const uint64_t clipFrames = static_cast<uint64_t>(clip.Samples());
    const int inChannels = clip.Channels();
    // Step per output frame in clip frames; 1.0 exactly when the rates agree.
    const uint64_t step = clip.SampleRate() == outRate
                              ? kOne
                              : (static_cast<uint64_t>(clip.SampleRate()) << 32) / static_cast<uint64_t>(outRate);
    const float g = gain * kSampleScale;

    for (size_t i = 0; i < count; ++i) {
        const uint64_t index = v.position >> 32;
        // Tested before the samples are read, so an empty clip or a position set to the very end
        // stops here with no access to data.
        if (index >= clipFrames) {
            v.state = VoiceState::Stopped;
            v.position = 0;
            return false;
        }
        float left, right;
        const int16_t* a = data + index * static_cast<uint64_t>(inChannels);
        // At equal rates samples are copied unblended, and a fraction left in the position by
        // SetTime is ignored.
        if (step == kOne) {
            left = a[0];
            right = inChannels == 2 ? a[1] : a[0];
        } else {
            // Linear interpolation: cheap and good enough for the odd clip whose rate differs
            // from the device's; songs are normally made at the device rate.
            const float frac = static_cast<float>(v.position & (kOne - 1)) * (1.0f / 4294967296.0f);
            // The last frame has no successor, so it is blended with itself instead of reading
            // past the data.
            const int16_t* b = index + 1 < clipFrames ? a + inChannels : a;
            const float l0 = a[0], l1 = b[0];
            left = l0 + (l1 - l0) * frac;
            if (inChannels == 2) {
                const float r0 = a[1], r1 = b[1];
                right = r0 + (r1 - r0) * frac;
            } else {
                right = left;
            }
        }
        // Adds rather than assigns, because other voices may already be in the block; Mix has
        // cleared it beforehand.
        if (outChannels == 2) {
            out[2 * i] += left * g;
            out[2 * i + 1] += right * g;
        } else {
            // Averaging keeps a mono clip at its own level on mono output, since left and right
            // are then equal.
            out[i] += (left + right) * 0.5f * g;
        }
        v.position += step;
    }
    return true;
}

} // namespace

AudioMixer::AudioMixer(int sampleRate, int channels) {
    if (sampleRate <= 0) throw std::invalid_argument("AudioMixer: sample rate must be positive");
    if (channels != 1 && channels != 2) throw std::invalid_argument("AudioMixer: only mono and stereo output");
    _core = std::make_shared<Core>(sampleRate, channels);
}

AudioMixer::~AudioMixer() = default;

AudioMixer& AudioMixer::Default() {
    // Built on the first call; C++ makes that initialization happen once even when threads race
    // for it.
    static AudioMixer mixer;
    return mixer;
}

int AudioMixer::SampleRate() const {
    return _core->sampleRate;
}
int AudioMixer::Channels() const {
    return _core->channels;
}

int64_t AudioMixer::MixedFrames() const {
    // Pairs with the release store at the end of Mix.
    return _core->mixedFrames.load(std::memory_order_acquire);
}

double AudioMixer::ClockSeconds() const {
    return static_cast<double>(MixedFrames()) / _core->sampleRate;
}

size_t AudioMixer::ActiveVoices() const {
    std::lock_guard guard(_core->lock);
    return static_cast<size_t>(std::count_if(_core->voices.begin(), _core->voices.end(), [](const auto& v) {
        return v->state == VoiceState::Playing || v->state == VoiceState::Scheduled;
    }));
}

void AudioMixer::SetMasterVolume(float volume) {
    std::lock_guard guard(_core->lock);
    _core->masterVolume = std::clamp(volume, 0.0f, 1.0f);
}

float AudioMixer::MasterVolume() const {
    std::lock_guard guard(_core->lock);
    return _core->masterVolume;
}

void AudioMixer::Mix(float* out, size_t frames) {
    Core& c = *_core;
    const size_t samples = frames * static_cast<size_t>(c.channels);
    std::fill(out, out + samples, 0.0f);
    std::lock_guard guard(c.lock);
    // Relaxed is enough here because Mix also stores the counter while holding this lock.
    const int64_t blockStart = c.mixedFrames.load(std::memory_order_relaxed);
    const int64_t blockEnd = blockStart + static_cast<int64_t>(frames);

    for (const auto& voice : c.voices) {
        AudioSource::Voice& v = *voice;
        size_t offset = 0;
        if (v.state == VoiceState::Scheduled) {
            // A start at blockEnd belongs to the next block, so the voice stays scheduled.
            if (v.startFrame >= blockEnd) continue;
            // With a block from 1000 to 1512, a start at 1200 gives offset 200. A start that has
            // already passed begins at once, from the voice's current position, without skipping
            // ahead.
            offset = v.startFrame > blockStart ? static_cast<size_t>(v.startFrame - blockStart) : 0;
            v.state = VoiceState::Playing;
        }
        if (v.state != VoiceState::Playing || !v.clip) continue;
        MixVoice(v, out + offset * static_cast<size_t>(c.channels), frames - offset, c.channels, c.sampleRate,
                 v.volume * c.masterVolume);
    }
    // Clamped only after the whole sum, so a loud voice can still be cancelled out by another: 0.9
    // + 0.6 - 0.7 stays 0.8.
    for (size_t i = 0; i < samples; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    // Stored last, so a clock reading that includes this block means its samples have been
    // written.
    c.mixedFrames.store(blockEnd, std::memory_order_release);
}

} // namespace Quorlin::Platform
