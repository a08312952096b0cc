#pragma once
// The view of a hold cell: a head, a tail cap and a trapezoid body between them. While the hold
// is being held the head is pinned to the key node and the body runs from the key row to the
// tail; a missed hold greys out; a finished hold hides itself.
//
// Layout fields: "tailNode", "headNode", "headShapeChangedNode" (nodes with an Image),
// "normalLinePloygon", "shapeChangedLinePloygon" (nodes with a PolygonGraphic),
// "headNormalSprite", "headMissingSprite" (sprites), "_drawingNormalColor",
// "_drawingMissingColor" (colours).
#include <array>
#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/EngineMath.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Sprite.h"
#include "playroom/rules/HoldBeatmapCellModel.h"
#include "playroom/view/cells/BeatmapCellUtility.h"
#include "playroom/view/cells/BeatmapCellView.h"

namespace Korvo::Game {

class SingleHoldBeatmapCell final : public BeatmapCellView {
public:
    static constexpr const char* kTypeName = "SingleHoldBeatmapCell";

    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> tailNode;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> headNode;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> headShapeChangedNode;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::PolygonGraphic> normalLinePloygon;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::PolygonGraphic> shapeChangedLinePloygon;
    std::shared_ptr<const Quorlin::Platform::Sprite> headNormalSprite;
    std::shared_ptr<const Quorlin::Platform::Sprite> headMissingSprite;
    Quorlin::Platform::Color _drawingNormalColor{0.44f, 0.835f, 1.0f, 1.0f};
    Quorlin::Platform::Color _drawingMissingColor{0.37f, 0.537f, 0.68f, 1.0f};
    HoldBeatmapCellModel* Model = nullptr;

    BeatmapCellUtility::UIState CurrentStatus() const { return _currentStatus; }
    // Stores the status and applies its look.
    void SetCurrentStatus(BeatmapCellUtility::UIState status);
    bool NeedShapeChanged() const { return _needShapeChanged; }

    // Binds a hold model (any other kind is ignored), resets the look to moving/normal, binds the
    // result reactions, draws the body and shows the view.
    void Refresh(BaseBeatmapCellModel* m) override;
    BaseBeatmapCellModel* CellModel() const override { return Model; }
    // Redraws the body, then sizes the head (s, s·s, 1) when s is positive.
    void RefreshScalePercentage(float s) override;
    void RefreshCurrentNode(BeatmapCellUtility::UIState state);
    // Draws the held or the moving shape at the current playing time.
    void DealDrawing();

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

private:
    // Re-binds the two result handlers of the bound model to this view.
    void Refresh();
    void OnHitResultChanged(const HitResult& r);
    void OnHeadHitResultChanged(const HitResult& r);
    void DealHeldShape(float playingTime);
    void DealMovingShape(float playingTime);
    void PlaceTail(int key, float tailTimestamp, float playingTime, BeatmapCellUtility::LinePosition& tailLine);

    BeatmapCellUtility::UIState _currentStatus = BeatmapCellUtility::UIState::Normal;
    bool _needShapeChanged = false;
    // Reused for every redraw so drawing the body does not allocate.
    std::array<Quorlin::Platform::Vec2, 4> _quad{};
};

} // namespace Korvo::Game
