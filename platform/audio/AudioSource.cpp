/*
 * Controls one voice that the mixer plays. The source and the mixer's Core share the Voice, and
 * the methods here change its state, position and volume under the Core's lock, so a change falls
 * between two blocks and not inside one. A clip has to be set before Play or PlayScheduled has an
 * effect. The position counts clip frames in 32.32 fixed point, whereas startFrame and pausedWait
 * count mixer frames.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/MixerCore.h"

namespace Quorlin::Platform {

// Holding the Core itself, not the mixer, keeps the lock and voice list valid if the mixer is
// destroyed first.
AudioSource::AudioSource(AudioMixer& mixer) : _core(mixer._core), _voice(std::make_shared<Voice>()) {
    std::lock_guard guard(_core->lock);
    _core->voices.push_back(_voice);
}

AudioSource::~AudioSource() {
    std::lock_guard guard(_core->lock);
    auto& voices = _core->voices;
    // Once this is done under the lock, Mix can no longer reach the voice.
    voices.erase(std::remove(voices.begin(), voices.end(), _voice), voices.end());
}

void AudioSource::SetClip(AudioClipPtr clip) {
    std::lock_guard guard(_core->lock);
    _clip = std::move(clip);
    _voice->clip = _clip;
    _voice->state = VoiceState::Stopped;
    _voice->position = 0;
}

// Does not rewind: a paused voice goes on from its position, and a scheduled one starts without
// its remaining wait.
void AudioSource::Play() {
    std::lock_guard guard(_core->lock);
    if (!_clip) return;
    _voice->state = VoiceState::Playing;
    _voice->pausedWait = 0;
}

void AudioSource::PlayScheduled(double audioTime) {
    std::lock_guard guard(_core->lock);
    if (!_clip) return;
    // At 48000 Hz, 2.5 s becomes frame 120000. Negative times count as 0, and a frame already
    // mixed starts with the next block.
    const long long frame = std::llround(std::max(0.0, audioTime) * _core->sampleRate);
    _voice->startFrame = static_cast<int64_t>(frame);
    _voice->state = VoiceState::Scheduled;
}

void AudioSource::Pause() {
    std::lock_guard guard(_core->lock);
    if (_voice->state == VoiceState::Scheduled) {
        // The wait is paused along with the music, so the start keeps its place relative to
        // whatever else was counting the lead-in.
        _voice->pausedWait = std::max<int64_t>(0, _voice->startFrame - _core->mixedFrames.load());
        _voice->state = VoiceState::Paused;
    } else if (_voice->state == VoiceState::Playing) {
        _voice->pausedWait = 0;
        _voice->state = VoiceState::Paused;
    }
}

void AudioSource::UnPause() {
    std::lock_guard guard(_core->lock);
    if (_voice->state != VoiceState::Paused) return;
    if (_voice->pausedWait > 0) {
        // The wait is counted again from the present clock: paused at 1000 with a start at 1500,
        // then resumed at 9000, the voice starts at 9500.
        _voice->startFrame = _core->mixedFrames.load() + _voice->pausedWait;
        _voice->pausedWait = 0;
        _voice->state = VoiceState::Scheduled;
    } else {
        _voice->state = VoiceState::Playing;
    }
}

void AudioSource::Stop() {
    std::lock_guard guard(_core->lock);
    _voice->state = VoiceState::Stopped;
    // Rewinding is what sets Stop apart from Pause; the next Play begins at the first frame.
    _voice->position = 0;
    _voice->pausedWait = 0;
}

bool AudioSource::IsPlaying() const {
    std::lock_guard guard(_core->lock);
    return _voice->state == VoiceState::Playing || _voice->state == VoiceState::Scheduled;
}

bool AudioSource::IsPaused() const {
    std::lock_guard guard(_core->lock);
    return _voice->state == VoiceState::Paused;
}

float AudioSource::Volume() const {
    std::lock_guard guard(_core->lock);
    return _voice->volume;
}

void AudioSource::SetVolume(float volume) {
    std::lock_guard guard(_core->lock);
    // NaN needs its own case because std::clamp would pass it through and spoil the mixed block.
    _voice->volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

double AudioSource::GetTime() const {
    std::lock_guard guard(_core->lock);
    if (!_clip) return 0.0;
    // Uses the clip's rate, not the mixer's. After the clip has run out this gives 0, as MixVoice
    // rewinds it.
    return static_cast<double>(_voice->position) / 4294967296.0 / _clip->SampleRate();
}

void AudioSource::SetTime(double seconds) {
    std::lock_guard guard(_core->lock);
    // Written as a negation so that NaN also goes to the start.
    if (!_clip || !(seconds > 0.0)) {
        _voice->position = 0;
        return;
    }
    // Capped at the clip's length, which also keeps the fixed-point conversion below in range; a
    // playing voice put there stops at the next block.
    const double frames = std::min(seconds * _clip->SampleRate(), static_cast<double>(_clip->Samples()));
    _voice->position = static_cast<uint64_t>(frames * 4294967296.0);
}

void AudioSource::Awake() {
    if (_playOnAwake) Play();
}

} // namespace Quorlin::Platform
