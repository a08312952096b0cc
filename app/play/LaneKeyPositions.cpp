/*
 * Converts the lane zones' key centres for a screen width into platform vectors, with the lane
 * number as the index.
 */
#include "app/play/LaneKeyPositions.h"

#include "playroom/rules/LaneZones.h"

namespace Quorlin::Play {

std::array<Quorlin::Platform::Vec2, 4> LaneKeyPositions(float screenWidth) {
    std::array<Quorlin::Platform::Vec2, 4> out{};
    const auto centres = Korvo::Game::LaneZones::KeyCentres(screenWidth);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = {centres[i].x, centres[i].y};
    return out;
}

} // namespace Quorlin::Play
