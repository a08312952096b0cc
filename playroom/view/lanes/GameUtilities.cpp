/*
 * Computes a cell's place and size from its timestamp. The versions without a playing time read it
 * from PlayRoomContext and pass it on. Height comes first, from accelerated motion since entry; x
 * then follows from the lane's centre line, and scale is derived from the same height.
 */
#include "playroom/view/lanes/GameUtilities.h"

#include "playroom/rules/PlayRoomContext.h"
#include "playroom/view/cells/BeatmapCellConstant.h"

namespace Korvo::Game {

Vector2f GameUtilities::CalculatePosition(int keyType, float timestamp) {
    return CalculatePositionAt(keyType, timestamp, PlayRoomContext::PlayingTime());
}

Vector2f GameUtilities::CalculatePositionAt(int keyType, float timestamp, float playingTime) {
    const GameDetailKeyType lane = LaneOf(keyType);
    const Vector2f start = GameDetailConstant::CellStartPosition(lane);
    // The time stamp of a cell entering right now. With the 1500 ms lead and a playing time of
    // 10000 it is 11500, so a cell stamped 11000 has been moving for t = 500.
    const float enterAt = playingTime - static_cast<float>(GameDetailConstant::NodeStartDeltaTime());
    if (timestamp > enterAt) return start;
    const float t = enterAt - timestamp;
    const float v = GameDetailConstant::NodeStartVelocityY();
    const float a = GameDetailConstant::NodeAccelerationY();
    // Keep this grouping: it fixes the float result (530 at entry, -382.75 on the key row).
    const float y = start.y + (v * t + t * (a * 0.5f * t));
    return CalculatePositionWithYPosition(keyType, y);
}

Vector2f GameUtilities::CalculatePositionWithYPosition(int keyType, float y) {
    const GameDetailKeyType lane = LaneOf(keyType);
    const Vector2f s = GameDetailConstant::CellStartPosition(lane);
    const Vector2f e = GameDetailConstant::CellEndPosition(lane);
    // Linear in y, so a height outside the two end points extrapolates. The start and end heights
    // must differ, or this divides by zero.
    const float x = s.x + (y - s.y) * ((e.x - s.x) / (e.y - s.y));
    return {x, y};
}

float GameUtilities::CalculateScale(float timestamp) {
    return CalculateScaleAt(timestamp, PlayRoomContext::PlayingTime());
}

float GameUtilities::CalculateScaleAt(float timestamp, float playingTime) {
    if (timestamp > playingTime - static_cast<float>(GameDetailConstant::NodeStartDeltaTime()))
        return BeatmapCellConstant::CellMinScalePercentage;
    // Both limits are strict: a cell exactly on either one still gets its scale from its height.
    if (timestamp < playingTime - GameDetailConstant::NodeEndDeltaTime())
        return BeatmapCellConstant::CellMaxScalePercentage;
    // The height does not depend on the lane.
    const float y = CalculatePositionAt(0, timestamp, playingTime).y;
    return BeatmapCellConstant::CalCulateScaleWithPositionY(y);
}

} // namespace Korvo::Game
