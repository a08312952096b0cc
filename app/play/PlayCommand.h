#pragma once
// `quorlin play ...`: parses the arguments, plays, prints the outcome. Exit status 0 for a play
// that ended or a run stopped before it did (the window closed, its frames spent, --quit-at, a
// signal), 2 for bad arguments or input files (nothing is played), 3 when a headless play was
// still running after ten minutes of virtual time, 1 when the play room could not be set up.
#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace Quorlin::Play {

// With `replayDir`, the play's replay is also kept there (ReplayStore: bounded, oldest removed).
int RunPlayCommand(const std::vector<std::string>& args, const std::filesystem::path& assetsDir, std::ostream& out,
                   std::ostream& err, const std::filesystem::path& replayDir = {});

} // namespace Quorlin::Play
