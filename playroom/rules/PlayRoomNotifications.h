#pragma once
// Names of the notifications the play room posts through the process-wide hub. Each of the three
// lane effects carries one argument: the lane as an integer 0..3.
#include <string_view>

namespace Korvo::Game {

struct PlayRoomNotifications {
    // A tap was struck.
    static constexpr std::string_view PlayRoomHitNeedEffect = "PlayRoomHitNeedEffect";
    // A tap was struck that shares its time with another tap.
    static constexpr std::string_view PlayRoomDualPressureNeedEffect = "PlayRoomDualPressureNeedEffect";
    // A hold finished with its last checkpoint struck.
    static constexpr std::string_view PlayRoomFadeLighting = "PlayRoomFadeLighting";
};

} // namespace Korvo::Game
