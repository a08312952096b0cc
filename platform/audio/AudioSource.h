#pragma once
// One voice of the mixer: a clip with a play position, a volume and a state.
//
// Scheduled starts are on the audio clock (seconds, the same clock as Time::AudioTime()), so the
// music can be started ahead of time to the sample. A paused source keeps its position and
// UnPause continues from there. A source never starts by itself: playOnAwake is off unless the
// owner turns it on and then calls Awake() (the engine's component does that on creation).
//
// Main thread only; the mixer may read the voice concurrently from the audio thread, which the
// mixer's lock covers.
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioMixer.h"

namespace Quorlin::Platform {

class AudioSource {
public:
    explicit AudioSource(AudioMixer& mixer = AudioMixer::Default());
    ~AudioSource();
    AudioSource(const AudioSource&) = delete;
    AudioSource& operator=(const AudioSource&) = delete;

    // Changing the clip stops the source and rewinds it.
    void SetClip(AudioClipPtr clip);
    const AudioClipPtr& Clip() const { return _clip; }

    // Starts from the current position now (at the mixer's next frame).
    void Play();
    // Starts from the current position when the audio clock reaches `audioTime` (seconds); a
    // time already passed starts at once.
    void PlayScheduled(double audioTime);
    // Keeps the position. A scheduled start that has not happened yet keeps the rest of its wait.
    void Pause();
    // Continues a paused source from its position: now, or after the rest of a scheduled wait
    // that the pause interrupted. Does nothing unless paused.
    void UnPause();
    // Stops and rewinds.
    void Stop();

    // Scheduled or playing (a source that reached the end of its clip stops by itself).
    bool IsPlaying() const;
    bool IsPaused() const;

    float Volume() const;
    void SetVolume(float volume); // clamped to [0, 1]

    // Play position in seconds of the clip.
    double GetTime() const;
    void SetTime(double seconds);

    bool PlayOnAwake() const { return _playOnAwake; }
    void SetPlayOnAwake(bool on) { _playOnAwake = on; }
    // Called by the owner after creation: plays when playOnAwake is on and a clip is set.
    void Awake();

    struct Voice;

private:
    std::shared_ptr<AudioMixer::Core> _core;
    std::shared_ptr<Voice> _voice;
    AudioClipPtr _clip;
    bool _playOnAwake = false;
};

} // namespace Quorlin::Platform
