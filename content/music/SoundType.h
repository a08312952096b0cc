#pragma once
// The interface sound effects (indices into the sound player's clips) and the player's three
// sound and vibration switches.
#include <cstdint>

namespace Korvo::Game {

enum class SoundType : int32_t { Back = 0, CountDown = 1, Next = 2, Play = 3 };

enum class SettingItem : int32_t { Effect = 0, Voice = 1, Shake = 2 };

} // namespace Korvo::Game
