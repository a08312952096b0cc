#pragma once
// Where a cell is on the stage and how big it is, from its lane, its timestamp and the playing
// time. Stage coordinates: x to the right, y upwards, the key row at y = -383. Times are
// milliseconds on the music clock.
//
// Everything is evaluated in single precision in a fixed order so that every caller (cell
// movement, scale, hold bodies) lands on the same float for the same inputs. Nothing allocates.
#include "playroom/rules/GameDetailConstant.h"

namespace Korvo::Game {

class GameUtilities {
public:
    // Centre of a cell of lane `keyType` with timestamp `timestamp` at the current playing time.
    // Before the cell enters (more than 1500 ms ahead) it sits at its lane's start position; after
    // that it follows a parabola down the lane with no lower bound.
    static Vector2f CalculatePosition(int keyType, float timestamp);
    // Same, at an explicit playing time (the hub's time is what CalculatePosition passes here).
    static Vector2f CalculatePositionAt(int keyType, float timestamp, float playingTime);

    // The point of the lane's centre line at height y (on its extension beyond either end).
    static Vector2f CalculatePositionWithYPosition(int keyType, float y);

    // Scale of a cell, clamped to [min, max] before entry and after the end position.
    static float CalculateScale(float timestamp);
    static float CalculateScaleAt(float timestamp, float playingTime);

    static GameDetailKeyType LaneOf(int keyType) { return static_cast<GameDetailKeyType>(keyType); }
};

} // namespace Korvo::Game
