#pragma once
// The game flow from its first scene:
//   quorlin --stage SID [--frames N] [--screenshot FILE] [--software] [--content DIR]
//   quorlin --start     [--frames N] [--screenshot FILE] [--software] [--content DIR]
//   quorlin --headless [--stage SID] (--autoplay | --inputs FILE) [--fps N] [--ads none|fill]
//           [--revive accept|decline] [--json] [--content DIR]
// With --stage the stage of the configured or the game's own server loads through the loading
// scene; without it the guide plays when it has not been shown, else the main list opens.
// Headless exit status: 0 played, 1 the load failed (the retry dialog) or the setup failed,
// 2 bad arguments or an unknown stage, 3 still running at the time limit.
namespace Quorlin::App {

// `command` is the index of the first flow argument in argv.
int RunFlow(int argc, char** argv, int command);

} // namespace Quorlin::App
