#pragma once
// The play's enumerations. Their numbers are fixed: stored data, analytics and other parts use
// them, so never renumber a member.
#include <cstdint>

namespace Korvo::Game {

enum class ActionType : int32_t { Hit = 0, Hold = 1 };
enum class NodeType : int32_t { Single = 0 };
// Lanes, left to right.
enum class GameDetailKeyType : int32_t { First = 0, Second = 1, Third = 2, Forth = 3 };
// Grades.
enum class InnerHitResult : int32_t { None = 1, Miss = 2, Good = 3, Great = 4, Perfect = 5 };
enum class CellType : int32_t { SingleHit = 0, SingleHold = 1 };
enum class GameSpeed : int32_t { x1 = 0 };
enum class GameMode : int32_t { free = 0 };
enum class BeatmapDifficulty : int32_t { Easy = 1, Normal = 2, Hard = 3 };
enum class CellModelStateInnerState : int32_t { Idle = 0, Visible = 1, Miss = 2, Effecting = 3, Effected = 4, Invisible = 5 };
enum class EffectingInfoState : int32_t { Head = 0, HoldIntermediate = 1 };
enum class TouchState : int32_t {
    BeganInvalid = 0,
    Virgin = 1,
    Effecting = 2,
    Effected = 3,
    EndExpired = 4,
    EndEffected = 5,
    None = 6
};
enum class TouchingPhase : int32_t { Touching = 0, Ended = 1 };

constexpr int32_t ToInt(GameDetailKeyType k) { return static_cast<int32_t>(k); }

} // namespace Korvo::Game
