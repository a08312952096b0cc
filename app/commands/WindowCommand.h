#pragma once
// quorlin --window [--frames N] [--screenshot FILE] [--software] [--content DIR]: the desktop
// window with the play room scene (or a test scene when the scene is missing).
namespace Quorlin::App {

// `command` is the index of "--window" in argv.
int RunWindow(int argc, char** argv, int command);

} // namespace Quorlin::App
