#include "content/music/SoundManager.h"

#include "content/local/SettingManager.h"

namespace Korvo::Game {

void SoundManager::PlayEffect(SoundType type) {
    const auto index = static_cast<size_t>(type);
    if (index >= audioClips.size()) return;
    if (!SettingManager::Instance().isSoundOn.Value()) return;
    _lastPlayed = type;
    if (!audioClips[index]) return;
    if (!audioSource) audioSource = std::make_unique<Quorlin::Platform::AudioSource>();
    audioSource->SetClip(audioClips[index]);
    audioSource->Play();
}

void SoundManager::Reset() {
    if (audioSource) audioSource->Stop();
    audioSource.reset();
    _lastPlayed.reset();
}

} // namespace Korvo::Game
