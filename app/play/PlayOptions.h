#pragma once
// The arguments of `quorlin play --headless ...`.
#include <optional>
#include <string>
#include <vector>

namespace Quorlin::Play {

struct PlayOptions {
    enum class Input { None, Autoplay, File };
    enum class Ads { None, Fill };
    enum class Revive { Decline, Accept };

    std::string beatmapPath;
    std::string musicPath;
    int hp = 100;
    std::string sid = "headless";
    std::string aid = "headless";
    double fps = 60.0;
    Input input = Input::None;
    std::string inputsPath;
    Ads ads = Ads::None;
    Revive revive = Revive::Decline;
    bool json = false;
};

// Parses the arguments after "play". On failure gives none and the reason in `error`.
std::optional<PlayOptions> ParsePlayOptions(const std::vector<std::string>& args, std::string& error);

} // namespace Quorlin::Play
