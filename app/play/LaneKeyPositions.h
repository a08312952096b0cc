#pragma once
// Where the window's lane keys put their fingers: the centres of the lanes' touch zones, as the
// scripted fingers of a headless play do.
#include <array>

#include "platform/engine/EngineMath.h"

namespace Quorlin::Play {

std::array<Quorlin::Platform::Vec2, 4> LaneKeyPositions(float screenWidth);

} // namespace Quorlin::Play
