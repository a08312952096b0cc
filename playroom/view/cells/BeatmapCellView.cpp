/*
 * Joins a cell's model to its engine node: key and timestamp come from the bound model, position
 * from the node. Node access goes through LiveNode, so once the node is gone setters do nothing
 * and getters return a fallback.
 */
#include "playroom/view/cells/BeatmapCellView.h"

#include "platform/engine/Node.h"

namespace Korvo::Game {

using Quorlin::Platform::Node;

Node* BeatmapCellView::LiveNode() const {
    Node* node = GetNode();
    return node && !node->IsDestroyPending() ? node : nullptr;
}

void BeatmapCellView::NeedHidden(bool needHidden) {
    if (Node* node = LiveNode()) node->SetActive(!needHidden);
}

Vector2f BeatmapCellView::TransformToLocalPosition(float x, float y) const {
    const Node* node = LiveNode();
    if (!node) return {x, y};
    const auto p = node->LocalPosition();
    // Only the offset is removed, not scale or rotation: x 120 with the node at 100 gives 20.
    return {x - p.x, y - p.y};
}

bool BeatmapCellView::HasCellView() const { return CellModel() != nullptr && LiveNode() != nullptr; }

int BeatmapCellView::CellKey() const {
    const BaseBeatmapCellModel* m = CellModel();
    // The 0 does not signal failure by itself; UpdateCell asks HasCellView before reading it.
    return m ? static_cast<int>(m->Model.key()) : 0;
}

float BeatmapCellView::CellTimestamp() const {
    const BaseBeatmapCellModel* m = CellModel();
    return m ? static_cast<float>(m->Model.ts) : 0.0f;
}

void BeatmapCellView::SetLocalPosition(LocalPosition3 position) {
    if (Node* node = LiveNode()) node->SetLocalPosition({position.x, position.y, position.z});
}

LocalPosition3 BeatmapCellView::GetLocalPosition() const {
    const Node* node = LiveNode();
    if (!node) return {};
    const auto p = node->LocalPosition();
    return {p.x, p.y, p.z};
}

} // namespace Korvo::Game
