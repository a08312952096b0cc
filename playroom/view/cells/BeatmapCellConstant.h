#pragma once
// How big a cell is drawn at a given height of the stage: small at the top of the lanes, full
// size on the key row, larger still near the player.

namespace Korvo::Game {

class BeatmapCellConstant {
public:
    // Scale at the start position (top of the lanes).
    static constexpr float CellMinScalePercentage = 0.335f;
    // Scale at the end position.
    static constexpr float CellMaxScalePercentage = 1.523f;
    // Scale on the key row.
    static constexpr float CellKeyNodeRealPositionScalePercentage = 1.0f;

    // Unclamped: keeps growing below the end position and shrinking above the start.
    static constexpr float CalCulateScaleWithPositionY(float y) { return y / -1372.93f + 0.721f; }
};

} // namespace Korvo::Game
