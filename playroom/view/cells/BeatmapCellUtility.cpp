/*
 * Turns a key and timestamp into the two ends of a horizontal segment, stepping from the cell's
 * centre by half the scaled width.
 */
#include "playroom/view/cells/BeatmapCellUtility.h"

#include "playroom/rules/PlayRoomContext.h"
#include "playroom/view/cells/CellUIConstant.h"
#include "playroom/view/lanes/GameUtilities.h"

namespace Korvo::Game {

BeatmapCellUtility::LinePosition BeatmapCellUtility::CalculateLinePositions(int keyType, float timestamp) {
    // The clock is read once, so position and scale belong to the same moment.
    return CalculateLinePositionsAt(keyType, timestamp, PlayRoomContext::PlayingTime());
}

BeatmapCellUtility::LinePosition BeatmapCellUtility::CalculateLinePositionsAt(int keyType, float timestamp,
                                                                              float playingTime) {
    const Vector2f c = GameUtilities::CalculatePositionAt(keyType, timestamp, playingTime);
    const float s = GameUtilities::CalculateScaleAt(timestamp, playingTime);
    // At scale 0.5 each end lies a quarter of LineNormalWidth from the centre.
    const float h = s * CellUIConstant::LineNormalWidth * 0.5f;
    return {{c.x - h, c.y}, {c.x + h, c.y}};
}

} // namespace Korvo::Game
