#pragma once
// The app-wide player of the interface sound effects. A sound plays only while the player's
// sound switch is on; a type without a clip (none is packaged yet) plays nothing.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "services/Singletons.h"

namespace Korvo::Game {

enum class SoundType : int32_t { Back = 0, CountDown = 1, Next = 2, Play = 3 };

class SoundManager : public Korvo::Utility::Singleton<SoundManager> {
public:
    std::array<Quorlin::Platform::AudioClipPtr, 4> audioClips{};

    // Static front, as the callers use it.
    static void Play(SoundType type) { Instance().PlayEffect(type); }

    void PlayEffect(SoundType type);
    // The last effect asked for while sounds were on, whether or not a clip exists for it.
    std::optional<SoundType> LastPlayed() const { return _lastPlayed; }
    void Reset();

private:
    std::unique_ptr<Quorlin::Platform::AudioSource> audioSource;
    std::optional<SoundType> _lastPlayed;
};

} // namespace Korvo::Game
