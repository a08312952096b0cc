#pragma once
// The view of a single-tap cell: a disc-shaped head on the child node "HeadNode". It vanishes as
// soon as its cell is judged and is re-bound to another model whenever the pool hands it out.
//
// Layout fields: "normalPressureImage", "dualPressureImage" (sprites).
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Sprite.h"
#include "playroom/rules/HitBeatmapCellModel.h"
#include "playroom/view/cells/BeatmapCellView.h"

namespace Korvo::Game {

class SingleHitBeatmapCell final : public BeatmapCellView {
public:
    static constexpr const char* kTypeName = "SingleHitBeatmapCell";
    static constexpr const char* kHeadNodeName = "HeadNode";

    std::shared_ptr<const Quorlin::Platform::Sprite> normalPressureImage;
    std::shared_ptr<const Quorlin::Platform::Sprite> dualPressureImage;
    HitBeatmapCellModel* model = nullptr;

    // Binds a single-tap model (any other kind is ignored, the view keeps its binding), picks the
    // head sprite, sizes the head for the top of the lane and shows the view.
    void Refresh(BaseBeatmapCellModel* m) override;
    BaseBeatmapCellModel* CellModel() const override { return model; }
    // Head scaled (s, s·s, 1): squashed by one more factor so it reads as a disc lying on the lane.
    void RefreshScalePercentage(float s) override;

    bool IsObjInited() const { return _isObjInited; }
    // The image on "HeadNode", or null when the node or its image is missing.
    Quorlin::Platform::Image* HeadImage() const;

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

private:
    // Re-binds the result handler of the bound model to this view.
    void Refresh();
    void ChooseHeadSprite();

    bool _isObjInited = false;
    mutable Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> _headImage;
};

} // namespace Korvo::Game
