#pragma once
// The music player and the play's clock.
//
// The first start is scheduled one second ahead on the audio clock so the first cells can enter
// the stage in step with the music. Within a run the playing time is counted on the frame clock
// (whole frames, steady for the presentation), starting from the last frame of the lead-in;
// across pauses the audio-clock durations of the runs are added up, so the music's own clock
// decides where a resumed play stands.
//
// Main thread only; the clocks are read when asked.
#include <cstdint>
#include <memory>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"

namespace Korvo::Game {

class SettingManager;

class AudioPlayer {
public:
    // Takes the audio source it plays on (the engine puts it on the play room's "BGMPlayer"
    // node) and switches its automatic playback off. The music volume follows `settings`'
    // background-music switch, SettingManager::Instance() by default.
    explicit AudioPlayer(std::unique_ptr<Quorlin::Platform::AudioSource> source);
    AudioPlayer(std::unique_ptr<Quorlin::Platform::AudioSource> source, const SettingManager& settings);

    // The source, or null after Stop.
    Quorlin::Platform::AudioSource* audioPlayer() const { return _audioPlayer.get(); }

    void Prepare(Quorlin::Platform::AudioClipPtr clip);
    bool IsPrepared() const;
    bool IsPlaying() const { return _isPlaying; }

    void PreheatPlay();
    void Play();
    void Pause();
    // Final: a stopped player cannot play again.
    void Stop();

    // Playing time in milliseconds, never negative. Not const: during the lead-in it moves the
    // frame-clock origin of the run along.
    int64_t PlayingTimestamp();
    float Length() const;
    // The clip's length in whole seconds, in milliseconds (68.7 s gives 68000).
    int64_t Duration() const;
    float Progress();

private:
    void ApplyVolume();

    std::unique_ptr<Quorlin::Platform::AudioSource> _audioPlayer;
    bool _isPlaying = false;
    double dspStartTime = -1.0;
    double timeStartTime = -1.0;
    double playedDuration = 0.0;
    bool _hasPlayed = false;
    const SettingManager& _settings;
};

} // namespace Korvo::Game
