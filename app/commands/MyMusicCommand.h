#pragma once
// The player's own songs from the command line:
//   quorlin add FILE.mp3 [--title T] [--artist A]   analyse, chart and keep a song in My music
//   quorlin my-music                                 list the kept songs (aid, title, artist, length, bpm)
//   quorlin my-music remove AID                      remove one, files and all
//   quorlin my-music play SID [play options]         play a stage offline (as `quorlin play`)
#include <filesystem>

namespace Quorlin::App {

// `command` is the index of "add" / "my-music" in argv.
int RunAdd(int argc, char** argv, int command);
int RunMyMusic(int argc, char** argv, int command, const std::filesystem::path& assetsDir);

} // namespace Quorlin::App
