#pragma once
// Moving one edge of a node's rectangle while the others stay: the header row of the main list
// makes room for the no-result view by raising its bottom edge.
#include "platform/engine/Node.h"

namespace Korvo::Game {

// The distance of the node's bottom edge above the bottom of its anchor box.
float BottomOffset(const Quorlin::Platform::Node& node);
// Moves the bottom edge to `offset` above the bottom of the anchor box; the top edge stays.
void SetBottomOffset(Quorlin::Platform::Node& node, float offset);

} // namespace Korvo::Game
