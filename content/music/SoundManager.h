#pragma once
// The app-wide sound player: the interface sound effects, the main list's background music and
// the vibration flag the play room reads.
//
// Effects and music each play on their own source, at their own bus volume, through the
// platform mixer. The mixer's clock counts mixed frames whatever plays, so a click never moves
// the play room's music clock.
//
// The music is the song loaded last for play (its path stored under "latest"), or the built-in
// menu loop when none was loaded or the stored file cannot be played. The stored path is
// outside input: only a file inside the cache directory is ever opened. Both kinds of music
// loop while they are wanted.
//
// Which switch does what: "effect" gates Play(type); "voice" gates the main list's music here;
// "shake" is needVibrate. The play room's own music volume follows SettingManager::isBgmOn
// (another key, never written by the panel), so the panel's music switch leaves play-room
// music alone.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "content/music/SoundSettings.h"
#include "content/music/SoundType.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Task.h"
#include "services/Singletons.h"

namespace Korvo::Game {

class SoundManager : public Korvo::Utility::Singleton<SoundManager> {
public:
    static constexpr const char* bgmKey = SoundSettings::kLatestKey;
    // Bus volumes: the interface sounds sit under the music so a click never masks a beat.
    static constexpr float kEffectBusVolume = 0.7f;
    static constexpr float kMusicBusVolume = 0.6f;

    SoundManager();
    ~SoundManager();

    // The effects, indexed by SoundType, and the menu loop: the build's files (BuiltSounds),
    // each one synthesised here instead when its file is missing or broken.
    std::array<Quorlin::Platform::AudioClipPtr, 4> audioClips{};
    Quorlin::Platform::AudioClipPtr menuMusic;
    // How many of the five came from the build's files.
    int soundsFromFiles = 0;
    // Vibration is wanted. On until the stored "shake" or the switch says otherwise.
    bool needVibrate = true;

    // Static front, as the callers use it.
    static void Play(SoundType type) { Instance().PlayEffect(type); }
    static std::string SettingKeyStr(SettingItem item) { return SoundSettings::SettingKeyStr(item); }

    void PlayEffect(SoundType type);
    void PlayBGM();
    void StopBGM();
    // Loads the file (a path or "file://" address) on a worker and plays it when the music is
    // still wanted; a file outside the cache directory or one that cannot be decoded falls back
    // to the menu loop (and is logged).
    Quorlin::Platform::Task<void> TryPlayBGM(std::string filePath);
    void SaveLatestSongFilePath(const std::string& filePath);
    bool IsEnableForType(SettingItem item) const { return SoundSettings::IsEnableForType(item); }

    // The sources' effective volumes follow the switches: the settings panel sets this each
    // frame from the effect switch.
    void SetEffectsOn(bool on);

    // True when `filePath` (a path or "file://" address) names a regular file inside `dir`
    // after resolving "..", and symbolic links.
    static bool IsInsideDirectory(const std::string& filePath, const std::filesystem::path& dir);

    bool NeedBGMPlaying() const { return _needBGMPlaying; }
    bool IsBGMPlaying() const;
    const Quorlin::Platform::AudioClipPtr& BGMClip() const;
    Quorlin::Platform::AudioSource& EffectSource();
    // The last effect asked for while sounds were on.
    std::optional<SoundType> LastPlayed() const { return _lastPlayed; }
    // Stops both sources and forgets the last effect (tests, shutdown).
    void Reset();

private:
    void StartMusic(Quorlin::Platform::AudioClipPtr clip);
    void KeepLooping();

    std::unique_ptr<Quorlin::Platform::AudioSource> audioSource;
    std::unique_ptr<Quorlin::Platform::AudioSource> audioBGM;
    bool _needBGMPlaying = false;
    // Each TryPlayBGM takes a number; only the newest may start its clip.
    uint64_t _bgmRequest = 0;
    Quorlin::Platform::FrameLoop::Handle _loopHandle = 0;
    std::optional<SoundType> _lastPlayed;
};

} // namespace Korvo::Game
