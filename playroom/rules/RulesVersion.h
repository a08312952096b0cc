#pragma once
// The version of the play rules. A replay plays back to the same result only on the rules it was
// recorded on, so it carries this number and a build with other rules refuses it. Raise it with
// every change that can change a play's result (windows, scores, blood, detection, the frame
// order of the controller).
#include <cstdint>

namespace Korvo::Game {

inline constexpr uint16_t kRulesVersion = 1;

} // namespace Korvo::Game
