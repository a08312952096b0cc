/*
 * Holds the clips of the interface sounds and plays effects and looping music on two sources, each
 * created on first use. PlayBGM starts the menu loop directly or sends the stored song through a
 * path check and a worker load; both routes end in StartMusic. While a song loads the wish may
 * change, so _needBGMPlaying records whether music is wanted and _bgmRequest which request is
 * newest, and both are checked again after the wait. A frame callback restarts a clip that has run
 * out.
 */
#include "content/music/SoundManager.h"

#include <system_error>

#include "content/fetch/CacheManager.h"
#include "content/music/BuiltSounds.h"
#include "content/music/SoundSynth.h"
#include "platform/audio/AudioClipLoader.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/WorkerPool.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;
namespace fs = std::filesystem;

SoundManager::SoundManager() {
    // The build's files when they are there and sound right; each missing one is made here.
    auto take = [this](P::AudioClipPtr built, auto synthesise) {
        if (built) {
            ++soundsFromFiles;
            return built;
        }
        // Synthesis is passed as a callable so that its cost is paid only when no file was usable.
        return synthesise();
    };
    // The array position is the numeric value of SoundType, so a new effect needs the next free
    // number and a larger array.
    for (int t = 0; t < static_cast<int>(audioClips.size()); ++t) {
        const auto type = static_cast<SoundType>(t);
        audioClips[static_cast<size_t>(t)] =
            take(BuiltSounds::LoadEffect(type), [type] { return SoundSynth::Effect(type); });
    }
    menuMusic = take(BuiltSounds::LoadMenuMusic(), [] { return SoundSynth::MenuMusic(); });
    if (P::SettingsStore::Instance().HasKey(SettingKeyStr(SettingItem::Shake)))
        needVibrate = IsEnableForType(SettingItem::Shake);
}

SoundManager::~SoundManager() {
    // The callback captures this, so it must be gone before the object is.
    if (_loopHandle != 0) P::FrameLoop::Instance().Remove(_loopHandle);
}

void SoundManager::PlayEffect(SoundType type) {
    const auto index = static_cast<size_t>(type);
    // A negative value turns into a huge index in the cast, so this one comparison rejects both
    // ends of the range.
    if (index >= audioClips.size()) return;
    if (!IsEnableForType(SettingItem::Effect)) return;
    // Noted before the clip is checked, so LastPlayed reports the request even when there is
    // nothing to play.
    _lastPlayed = type;
    if (!audioClips[index]) return;
    auto& source = EffectSource();
    // Effects are on, so the source is heard whatever a panel set it to while they were off.
    source.SetVolume(kEffectBusVolume);
    source.SetClip(audioClips[index]);
    source.Play();
}

P::AudioSource& SoundManager::EffectSource() {
    if (!audioSource) {
        audioSource = std::make_unique<P::AudioSource>();
        audioSource->SetVolume(kEffectBusVolume);
    }
    return *audioSource;
}

void SoundManager::SetEffectsOn(bool on) {
    EffectSource().SetVolume(on ? kEffectBusVolume : 0.0f);
}

void SoundManager::PlayBGM() {
    // Set before the switch is read: NeedBGMPlaying says that music is wanted, not that it is
    // heard.
    _needBGMPlaying = true;
    if (!IsEnableForType(SettingItem::Voice)) return;
    const std::string latest = P::SettingsStore::Instance().GetString(bgmKey);
    if (latest.empty()) {
        // Takes a number although nothing is loaded, so that a song still loading cannot replace
        // the menu loop later.
        ++_bgmRequest;
        StartMusic(menuMusic);
        return;
    }
    P::Spawn(TryPlayBGM(latest));
}

void SoundManager::StopBGM() {
    _needBGMPlaying = false;
    ++_bgmRequest;
    if (audioBGM) audioBGM->Stop();
}

// The path is taken by value because the coroutine outlives the call; a reference to PlayBGM's
// local string would dangle after the wait.
P::Task<void> SoundManager::TryPlayBGM(std::string filePath) {
    const uint64_t request = ++_bgmRequest;
    P::AudioClipPtr clip;
    if (!IsInsideDirectory(filePath, CacheManager::persistentDataPath())) {
        P::Log::Tagged("SoundManager", "not a cached song, playing the menu music: " + filePath);
    } else {
        std::string url = filePath.starts_with("file://") ? filePath : "file://" + filePath;
        try {
            auto load = P::RunOnWorker([url] { return P::AudioClipLoader::LoadFromFileUrl(url); });
            clip = co_await load;
        } catch (const std::exception& e) {
            P::Log::Tagged("SoundManager", std::string("the song could not be played: ") + e.what());
        }
    }
    // For example, request 1 is loading when a second call takes number 2; when 1 resumes, 1 != 2
    // and its clip is dropped.
    if (request != _bgmRequest) co_return; // a later request or a stop came first
    // StopBGM and Reset also raise the number, so this branch serves a direct call made while no
    // music was wanted.
    if (!_needBGMPlaying) {
        if (audioBGM) audioBGM->Stop();
        co_return;
    }
    StartMusic(clip ? clip : menuMusic);
}

void SoundManager::SaveLatestSongFilePath(const std::string& filePath) {
    if (filePath.empty()) return;
    auto& store = P::SettingsStore::Instance();
    store.SetString(bgmKey, filePath);
    store.Save();
}

void SoundManager::StartMusic(P::AudioClipPtr clip) {
    if (!clip) return;
    if (!audioBGM) {
        audioBGM = std::make_unique<P::AudioSource>();
        audioBGM->SetVolume(kMusicBusVolume);
    }
    audioBGM->SetClip(std::move(clip));
    audioBGM->Play();
    KeepLooping();
}

void SoundManager::KeepLooping() {
    // One callback serves every later clip; it is added again only if the frame loop no longer
    // holds it.
    if (_loopHandle != 0 && P::FrameLoop::Instance().Contains(_loopHandle)) return;
    // A source stops by itself at the end of its clip; while the music is wanted it starts over.
    _loopHandle = P::FrameLoop::Instance().Add(P::FramePhase::Late, [this] {
        if (!_needBGMPlaying || !audioBGM || !audioBGM->Clip()) return;
        // A paused source is left alone, otherwise a pause would end on the next frame.
        if (audioBGM->IsPlaying() || audioBGM->IsPaused()) return;
        audioBGM->SetTime(0);
        audioBGM->Play();
    });
}

bool SoundManager::IsInsideDirectory(const std::string& filePath, const fs::path& dir) {
    std::string path = filePath;
    if (path.starts_with("file://")) {
        try {
            path = P::AudioClipLoader::PathFromFileUrl(path);
        } catch (const std::exception&) {
            return false;
        }
    }
    if (path.empty() || dir.empty()) return false;
    std::error_code ec;
    const fs::path file = fs::canonical(path, ec);
    if (ec || !fs::is_regular_file(file, ec)) return false;
    const fs::path root = fs::canonical(dir, ec);
    if (ec) return false;
    // Compared part by part, not as text: with the root /data/cache, the file /data/cache2/a.mp3
    // fails at "cache2", though a plain prefix test would accept it.
    auto f = file.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++f) {
        if (f == file.end() || *f != *r) return false;
    }
    return f != file.end();
}

bool SoundManager::IsBGMPlaying() const {
    return audioBGM && audioBGM->IsPlaying();
}

const P::AudioClipPtr& SoundManager::BGMClip() const {
    // Gives the returned reference something to refer to while there is no music source.
    static const P::AudioClipPtr none;
    return audioBGM ? audioBGM->Clip() : none;
}

void SoundManager::Reset() {
    if (audioSource) audioSource->Stop();
    if (audioBGM) audioBGM->Stop();
    audioSource.reset();
    audioBGM.reset();
    _needBGMPlaying = false;
    // Makes a load still under way drop its clip. The frame callback may stay registered; it does
    // nothing without a source.
    ++_bgmRequest;
    _lastPlayed.reset();
}

} // namespace Korvo::Game
