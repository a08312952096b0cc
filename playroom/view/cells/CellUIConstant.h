#pragma once
// Sizes of the key row and of hold lines in stage units.
#include "playroom/rules/GameDetailConstant.h"

namespace Korvo::Game {

class CellUIConstant {
public:
    // Width of a hold line at scale 1.
    static constexpr float LineNormalWidth = 19.0f;

    // Where each lane's key button sits; on the lane's centre line (to within a unit) at the key
    // row y = -383. Any value outside the first three lanes is the fourth lane.
    static constexpr Vector2f KeyNodeRealPosition(int keyType) {
        switch (keyType) {
        case 0:
            return {-302.0f, -383.0f};
        case 1:
            return {-100.0f, -383.0f};
        case 2:
            return {100.0f, -383.0f};
        default:
            return {302.0f, -383.0f};
        }
    }
};

} // namespace Korvo::Game
