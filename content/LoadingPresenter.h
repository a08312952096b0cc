#pragma once
// The loading scene's presenter. Here: turning the decrypted music file into a clip.
#include <functional>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Task.h"

namespace Korvo::Game {

class LoadingPresenter {
public:
    using Progress = std::function<void(float)>;

    // Loads the MPEG audio file at `filePath` (a "file://" address) into a clip on a worker
    // thread. `progress` gets values in [0, 1] on the main thread. Failures (not MP3, truncated,
    // empty, too large, a bad address) throw to the awaiter.
    static Quorlin::Platform::Task<Quorlin::Platform::AudioClipPtr> GetAudioClipFromFileAsync(std::string filePath,
                                                                                             Progress progress = {});
};

} // namespace Korvo::Game
