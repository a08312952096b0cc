#pragma once
// The player's input offset: how late (positive) or early the player presses against what they
// hear and see. The judge compares presses shifted back by it, so a steady habit costs no grades.
#include <algorithm>
#include <cstdint>

namespace Korvo::Game {

// The stored key of the input offset, in whole milliseconds.
inline constexpr const char* kInputOffsetSetting = "input_offset_ms";
// The stored switch of the hit-error bar in play (1 on; off when absent).
inline constexpr const char* kHitErrorBarSetting = "hit_error_bar";
// Both offsets (input and audio output) are kept within this many milliseconds either way.
inline constexpr int32_t kMaxOffsetMs = 1000;

inline int32_t ClampOffsetMs(int64_t ms) {
    return static_cast<int32_t>(std::clamp<int64_t>(ms, -kMaxOffsetMs, kMaxOffsetMs));
}

} // namespace Korvo::Game
