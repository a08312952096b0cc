#pragma once
// The arguments of `quorlin play [--headless] ...`.
#include <optional>
#include <string>
#include <vector>

#include "app/play/PlayMoment.h"

namespace Quorlin::Play {

struct PlayOptions {
    enum class Input { None, Autoplay, File };
    enum class Ads { None, Fill, Fail };
    enum class Revive { Decline, Accept };

    std::string beatmapPath;
    std::string musicPath;
    int hp = 100;
    std::string sid = "headless";
    std::string aid = "headless";
    double fps = 60.0;
    // Presses are judged this many milliseconds earlier (the player's input offset, ±1000).
    int inputOffsetMs = 0;
    // Shows the hit-error bar under the key row.
    bool hitErrorBar = false;
    Input input = Input::None;
    std::string inputsPath;
    Ads ads = Ads::None;
    Revive revive = Revive::Decline;
    bool json = false;
    // Without --headless the play is in the desktop window, on real time, with the music on the
    // audio device and the keyboard and mouse judged.
    bool headless = false;
    // The built-in tutorial stage (its beatmap, music and stage ids) instead of --beatmap.
    bool tutorial = false;
    // Window only: stop after this many frames (negative: when the play ends or the window
    // closes), save the last frame as a PNG, use the software renderer, ask for a pause once the
    // playing time reaches this many ms (negative: never).
    int64_t frames = -1;
    std::string screenshot;
    bool software = false;
    double pauseAtMs = -1;
    // Window and headless: end the run, through the usual shutdown, once the game reaches this
    // moment (a developer aid for scripted runs; the outcome so far is printed, status 0).
    std::optional<PlayMoment> quitAt;
    // Window and headless: also write the play's replay to this file.
    std::string replayOut;
};

// Parses the arguments after "play". On failure gives none and the reason in `error`.
std::optional<PlayOptions> ParsePlayOptions(const std::vector<std::string>& args, std::string& error);

} // namespace Quorlin::Play
