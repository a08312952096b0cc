#pragma once
// quorlin stages [--content DIR]: the stages of the configured or the game's own server, one a
// line (sid, aid, title, artist, difficulty, locked), tab-separated under a header line.
namespace Quorlin::App {

// `command` is the index of "stages" in argv.
int RunStages(int argc, char** argv, int command);

} // namespace Quorlin::App
