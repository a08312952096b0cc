#pragma once
// Plays every active voice into one float buffer at the device's rate and channel layout.
//
// The device side (Mix) may run on an audio callback thread while the game changes sources on
// the main thread; both sides take one short lock. Mix itself does not allocate, so holding the
// lock on the callback thread costs only the mixing of one buffer.
//
// The mixer's sample clock (frames mixed so far) is the audio clock: a source scheduled at
// audio time t starts at mixer frame round(t × rate), to the sample. A device keeps the two in
// step by consuming exactly the frames it has played (the headless null device: everything up to
// the virtual audio time; a real device: what its callback asks for).
#include <cstddef>
#include <cstdint>
#include <memory>

namespace Quorlin::Platform {

class AudioSource;

class AudioMixer {
public:
    // Only mono and stereo output; throws std::invalid_argument otherwise.
    explicit AudioMixer(int sampleRate = 48000, int channels = 2);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // The process-wide mixer the game's sources play through and the device drains.
    static AudioMixer& Default();

    int SampleRate() const;
    int Channels() const;

    // Device side: writes `frames` interleaved float frames (all voices summed, clamped to
    // [-1, 1]) and advances the sample clock by `frames`.
    void Mix(float* out, size_t frames);

    // Frames mixed so far, and the same as seconds: the audio clock as the mixer sees it.
    int64_t MixedFrames() const;
    double ClockSeconds() const;

    // Voices that are scheduled or playing.
    size_t ActiveVoices() const;

    void SetMasterVolume(float volume);
    float MasterVolume() const;

    struct Core;

private:
    friend class AudioSource;
    std::shared_ptr<Core> _core;
};

} // namespace Quorlin::Platform
