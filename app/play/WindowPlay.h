#pragma once
// A stage played in the desktop window: the same play room, controller, scripted fingers and
// panel presses as the headless play, on the SDL backend's real clocks. The music goes out on
// the audio device (the play clock follows it), the D/F/J/K keys and the mouse are judged, and
// Escape or losing focus pauses. The play ends with its ending, or when the window is closed.
#include <filesystem>
#include <vector>

#include "app/play/HeadlessPlay.h"
#include "app/play/PlayInputs.h"
#include "app/play/PlayOptions.h"

namespace Quorlin::Play {

class WindowPlay {
public:
    // Throws PlayInputError for a bad beatmap or music file, std::runtime_error when the window
    // or the play room cannot be made.
    static PlayOutcome Run(const PlayOptions& options, const std::filesystem::path& assetsDir,
                           const std::vector<InputEvent>& inputs = {});
    // A replay watched in the window: its fingers delivered at its frames, on real time (what is
    // shown follows the recorded play; the verdict on it is the headless playback's).
    static PlayOutcome RunReplay(const Korvo::Replay::Replay& replay, const PlayOptions& options,
                                 const std::filesystem::path& assetsDir);
};

} // namespace Quorlin::Play
