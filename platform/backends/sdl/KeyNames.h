#pragma once
// Key names as the desktop window reads them from the settings (SDL's names: "D", "Left Shift",
// "Keypad 4"), for code that must not see SDL.
#include <string_view>

namespace Quorlin::Platform {

// True when the window would find a key of that name (case does not matter).
bool IsKeyName(std::string_view name);

} // namespace Quorlin::Platform
