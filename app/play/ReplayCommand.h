#pragma once
// `quorlin replay FILE [--headless] [--json] [--beatmap FILE] [--music FILE] [--frames N]`: plays a replay
// back. Headless, the result is compared with the recorded one: exit status 0 when they are the
// same, 4 when they differ, 2 for a file that is not a replay this build can play (truncated,
// damaged, another format or rules version, impossible inputs, another beatmap), 1 when the play
// room could not be set up. In the window the replay is shown on real time (status 0).
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/play/HeadlessPlay.h"
#include "playroom/replay/Replay.h"

namespace Quorlin::Play {

// The play options that play `replay` again (its stage, blood, frame rate, ads and revive
// answer, beatmap and music unless given).
PlayOptions PlayOptionsForReplay(const Korvo::Replay::Replay& replay);

// Whether the played-back outcome is the recorded one: same summary, same ending, same frames.
// Otherwise the first difference.
std::optional<std::string> DifferenceFromRecording(const Korvo::Replay::Replay& replay, const PlayOutcome& outcome);

int RunReplayCommand(const std::vector<std::string>& args, const std::filesystem::path& assetsDir, std::ostream& out,
                     std::ostream& err);

} // namespace Quorlin::Play
