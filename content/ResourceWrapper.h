#pragma once
// What the play room plays: the loaded music clip of the stage (and, with the beatmap records,
// the beatmap). Set once at construction and never changed.
#include "platform/audio/AudioClip.h"

namespace Korvo::Game {

struct ResourceWrapper {
    explicit ResourceWrapper(Quorlin::Platform::AudioClipPtr clip) : audioClip(std::move(clip)) {}

    const Quorlin::Platform::AudioClipPtr audioClip;
};

} // namespace Korvo::Game
