#pragma once
// What the play room plays: the stage's beatmap and its decoded music clip. Both are set at
// construction and never changed.
#include <optional>

#include "platform/audio/AudioClip.h"
#include "playroom/rules/BeatmapModel.h"

namespace Korvo::Game {

struct ResourceWrapper {
    ResourceWrapper(std::optional<BeatmapModel> beatmap, Quorlin::Platform::AudioClipPtr clip)
        : beatmapModel(std::move(beatmap)), audioClip(std::move(clip)) {}
    explicit ResourceWrapper(Quorlin::Platform::AudioClipPtr clip) : audioClip(std::move(clip)) {}

    const std::optional<BeatmapModel> beatmapModel;
    const Quorlin::Platform::AudioClipPtr audioClip;
};

} // namespace Korvo::Game
