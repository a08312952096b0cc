#pragma once
// The names of the four lane keys as the player sees them on the start panel. The keys are
// stored settings ("keyboard_lane_1" .. "keyboard_lane_4", key names such as "D" or "Space";
// defaults D F J K) which the desktop input reads with the same rules: a blank, unknown or
// reserved name (Escape, F3, F11) keeps that lane's default, and two lanes on one key keep all
// four defaults.
#include <array>
#include <string>

namespace Quorlin::Platform {
class SettingsStore;
}

namespace Korvo::Game {

class LaneKeyNames {
public:
    static constexpr int kLanes = 4;
    static constexpr std::array<const char*, kLanes> kSettings = {"keyboard_lane_1", "keyboard_lane_2",
                                                                  "keyboard_lane_3", "keyboard_lane_4"};
    static constexpr std::array<const char*, kLanes> kDefaults = {"D", "F", "J", "K"};

    // Single letters are shown in capitals; other names as written.
    static std::array<std::string, kLanes> FromSettings(const Quorlin::Platform::SettingsStore& settings);
};

} // namespace Korvo::Game
