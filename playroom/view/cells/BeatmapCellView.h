#pragma once
// The engine side shared by the two cell views: the component on the view's root node, the
// binding to the rules' view base (hit detection reaches the model through it) and what the
// per-frame movement needs. SingleHitBeatmapCell and SingleHoldBeatmapCell derive from it.
#include "platform/engine/Component.h"
#include "playroom/rules/BaseBeatmapCell.h"
#include "playroom/rules/GameDetailConstant.h"
#include "playroom/view/cells/ICellPlacementTarget.h"

namespace Quorlin::Platform {
class Node;
}

namespace Korvo::Game {

class BeatmapCellView : public Quorlin::Platform::Component, public BaseBeatmapCell, public ICellPlacementTarget {
public:
    // The engine's component has a private Refresh of its own; this one is the cell binding.
    using BaseBeatmapCell::Refresh;

    // Deactivates (true) or activates (false) the view's node, if it still exists.
    void NeedHidden(bool needHidden);
    // The view's node, or null once it has been destroyed or is about to be.
    Quorlin::Platform::Node* LiveNode() const;

    // A stage point in the view's own coordinates (minus the view's local position).
    Vector2f TransformToLocalPosition(float x, float y) const;

    // ICellPlacementTarget: a view is moved only while it is bound to a model and has a node.
    bool HasCellView() const override;
    int CellKey() const override;
    float CellTimestamp() const override;
    void SetLocalPosition(LocalPosition3 position) override;
    LocalPosition3 GetLocalPosition() const override;
    // Both bases declare it; the derived views give the one body.
    void RefreshScalePercentage(float sPercentage) override = 0;
};

} // namespace Korvo::Game
