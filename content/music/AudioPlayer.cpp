#include "content/music/AudioPlayer.h"

#include <algorithm>

#include "content/local/SettingManager.h"
#include "platform/core/Time.h"
#include "playroom/rules/GameDetailConstant.h"

namespace Korvo::Game {

using Quorlin::Platform::Time;

AudioPlayer::AudioPlayer(std::unique_ptr<Quorlin::Platform::AudioSource> source)
    : AudioPlayer(std::move(source), SettingManager::Instance()) {}

AudioPlayer::AudioPlayer(std::unique_ptr<Quorlin::Platform::AudioSource> source, const SettingManager& settings)
    : _audioPlayer(std::move(source)), _settings(settings) {
    if (_audioPlayer) _audioPlayer->SetPlayOnAwake(false);
}

void AudioPlayer::Prepare(Quorlin::Platform::AudioClipPtr clip) {
    if (!_audioPlayer || !clip || clip == _audioPlayer->Clip()) return;
    _audioPlayer->SetClip(std::move(clip));
}

bool AudioPlayer::IsPrepared() const {
    return _audioPlayer && _audioPlayer->Clip() != nullptr;
}

void AudioPlayer::ApplyVolume() {
    if (_audioPlayer) _audioPlayer->SetVolume(_settings.isBgmOn.Value() ? 1.0f : 0.0f);
}

void AudioPlayer::PreheatPlay() {
    if (!IsPrepared() || _isPlaying || PlayingTimestamp() > 0) return;
    ApplyVolume();
    _isPlaying = true;
    dspStartTime = Time::AudioTime() + PlayRoomConstants::PLAYER_PREHEAT_TIME;
    timeStartTime = Time::FrameTime();
    _audioPlayer->PlayScheduled(dspStartTime);
}

void AudioPlayer::Play() {
    if (!_hasPlayed) {
        PreheatPlay();
        _hasPlayed = true;
        return;
    }
    if (!IsPrepared() || _isPlaying) return;
    ApplyVolume();
    _isPlaying = true;
    const double now = Time::AudioTime();
    timeStartTime = Time::FrameTime();
    if (playedDuration < 0.0) {
        // Paused during the lead-in: the music never started, and the part of the lead-in that
        // was cut short is owed. Waiting it out again keeps the clock and the music together;
        // carrying it as a negative played time would make the clock jump back at the next
        // pause and lag the music from then on.
        dspStartTime = now - playedDuration;
        playedDuration = 0.0;
        _audioPlayer->PlayScheduled(dspStartTime);
        return;
    }
    dspStartTime = now;
    _audioPlayer->UnPause();
}

void AudioPlayer::Pause() {
    if (!_isPlaying) return;
    playedDuration += Time::AudioTime() - dspStartTime;
    dspStartTime = -1.0;
    timeStartTime = -1.0;
    if (_audioPlayer) _audioPlayer->Pause();
    _isPlaying = false;
}

void AudioPlayer::Stop() {
    playedDuration = 0.0;
    dspStartTime = -1.0;
    timeStartTime = -1.0;
    if (_audioPlayer) {
        _audioPlayer->Stop();
        _audioPlayer.reset();
    }
    _isPlaying = false;
}

int64_t AudioPlayer::PlayingTimestamp() {
    int64_t t = playedDuration > 0.0 ? static_cast<int64_t>(playedDuration * 1000.0) : 0;
    if (dspStartTime >= 0.0) {
        const double audio = Time::AudioTime();
        const double frame = Time::FrameTime();
        if (static_cast<int64_t>((audio - dspStartTime) * 1000.0) < 0) {
            // Still in the lead-in: the run will be counted from the last frame before the start.
            timeStartTime = frame;
        } else {
            t += static_cast<int64_t>((frame - timeStartTime) * 1000.0);
        }
    }
    return std::max<int64_t>(t, 0);
}

float AudioPlayer::Length() const {
    return IsPrepared() ? _audioPlayer->Clip()->Length() : 0.0f;
}

int64_t AudioPlayer::Duration() const {
    if (!_audioPlayer) return 0;
    return static_cast<int64_t>(Length()) * 1000;
}

float AudioPlayer::Progress() {
    const int64_t duration = Duration();
    if (duration == 0) return 0.0f;
    return std::min(1.0f, static_cast<float>(PlayingTimestamp()) / static_cast<float>(duration));
}

} // namespace Korvo::Game
