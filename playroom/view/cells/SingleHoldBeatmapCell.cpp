/*
 * Draws a hold cell in one of two shapes: a moving one from head to tail, or a held one from the
 * key row to the tail. Result handlers on the model set _needShapeChanged and the status, and the
 * next DealDrawing picks the shape from that flag. Each scale refresh triggers such a redraw, so
 * the view has to be positioned first. Stage coordinates are converted into the view's local space
 * on every draw, because the view itself moves.
 */
#include "playroom/view/cells/SingleHoldBeatmapCell.h"

#include <cstdint>

#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "playroom/rules/PlayRoomContext.h"
#include "playroom/view/cells/CellUIConstant.h"
#include "playroom/view/lanes/GameUtilities.h"

namespace Korvo::Game {

using Quorlin::Platform::Image;
using Quorlin::Platform::Node;
using Quorlin::Platform::PolygonGraphic;
using Quorlin::Platform::Vec2;
using UIState = BeatmapCellUtility::UIState;

namespace {

Node* NodeOf(const Quorlin::Platform::Component* c) { return c ? c->GetNode() : nullptr; }

// "Active in the hierarchy" is what the player sees; used where the look must change on screen.
void ShowInHierarchy(const Quorlin::Platform::Component* c, bool show) {
    // Under an inactive parent a node already counts as not shown, so a request to hide it leaves
    // its own flag as it was.
    Node* n = NodeOf(c);
    if (n && n->ActiveInHierarchy() != show) n->SetActive(show);
}

// The node's own flag: used for the bodies, which are switched only when their own flag is off or on.
void ShowSelf(const Quorlin::Platform::Component* c, bool show) {
    Node* n = NodeOf(c);
    if (n && n->ActiveSelf() != show) n->SetActive(show);
}

void Place(const Quorlin::Platform::Component* c, Vector2f p) {
    if (Node* n = NodeOf(c)) n->SetLocalPosition({p.x, p.y, 0.0f});
}

void SetColor(Quorlin::Platform::Graphic* g, Quorlin::Platform::Color color) {
    if (g) g->SetColor(color);
}

Vector2f Minus(Vector2f a, Vector2f b) { return {a.x - b.x, a.y - b.y}; }

} // namespace

void SingleHoldBeatmapCell::Load(const Quorlin::Platform::LayoutFields& fields) {
    tailNode = fields.ComponentValue<Image>("tailNode");
    headNode = fields.ComponentValue<Image>("headNode");
    headShapeChangedNode = fields.ComponentValue<Image>("headShapeChangedNode");
    normalLinePloygon = fields.ComponentValue<PolygonGraphic>("normalLinePloygon");
    shapeChangedLinePloygon = fields.ComponentValue<PolygonGraphic>("shapeChangedLinePloygon");
    headNormalSprite = fields.SpriteValue("headNormalSprite");
    headMissingSprite = fields.SpriteValue("headMissingSprite");
    // A colour absent from the layout keeps the member's default, passed here as the fallback.
    _drawingNormalColor = fields.ColorValue("_drawingNormalColor", _drawingNormalColor);
    _drawingMissingColor = fields.ColorValue("_drawingMissingColor", _drawingMissingColor);
}

void SingleHoldBeatmapCell::SetCurrentStatus(UIState status) {
    _currentStatus = status;
    RefreshCurrentNode(status);
}

void SingleHoldBeatmapCell::RefreshCurrentNode(UIState state) {
    // The normal look changes only colours and sprite; which head is visible is left to the
    // drawing methods.
    if (state == UIState::Normal) {
        SetColor(tailNode.Get(), _drawingNormalColor);
        SetColor(normalLinePloygon.Get(), _drawingNormalColor);
        if (Image* head = headNode.Get()) head->SetSprite(headNormalSprite);
        return;
    }
    SetColor(tailNode.Get(), _drawingMissingColor);
    if (Image* head = headNode.Get()) head->SetSprite(headMissingSprite);
    // A miss swaps the heads at once instead of waiting for the next draw. The held body is not
    // recoloured, because a miss clears _needShapeChanged and the moving shape does not use that
    // body.
    ShowInHierarchy(headNode.Get(), true);
    ShowInHierarchy(headShapeChangedNode.Get(), false);
    SetColor(normalLinePloygon.Get(), _drawingMissingColor);
}

void SingleHoldBeatmapCell::Refresh(BaseBeatmapCellModel* m) {
    auto* hold = dynamic_cast<HoldBeatmapCellModel*>(m);
    if (!hold) return;
    // The model this view leaves must no longer drive it (see SingleHitBeatmapCell::Refresh).
    if (Model && Model != hold) Model->Resign();
    Model = hold;
    // Reset before DealDrawing below, which chooses the shape by this flag; a reused view that was
    // last held would otherwise start out pinned to the key row.
    _needShapeChanged = false;
    _currentStatus = UIState::Normal;
    RefreshCurrentNode(UIState::Normal);

    BaseBeatmapCell::Refresh(hold);

    if (Image* head = headNode.Get()) head->SetSprite(headNormalSprite);
    if (Image* pinned = headShapeChangedNode.Get()) {
        pinned->SetSprite(headNormalSprite);
        // Set directly rather than through ShowInHierarchy, which would do nothing under an
        // inactive parent and leave the node's own flag on.
        if (Node* n = pinned->GetNode()) n->SetActive(false);
    }
    SetColor(tailNode.Get(), _drawingNormalColor);
    SetColor(normalLinePloygon.Get(), _drawingNormalColor);
    SetColor(shapeChangedLinePloygon.Get(), _drawingNormalColor);

    Refresh();
    DealDrawing();
    NeedHidden(false);
}

void SingleHoldBeatmapCell::Refresh() {
    if (!Model) return;
    // Both handlers capture this view, so a model has to be resigned before the view turns to
    // another one.
    Model->SetHitResultChangedHandler([this](const HitResult& r) { OnHitResultChanged(r); });
    Model->SetHeadHitResultChangedHandler([this](const HitResult& r) { OnHeadHitResultChanged(r); });
}

void SingleHoldBeatmapCell::OnHitResultChanged(const HitResult& r) {
    if (r.IsNone()) {
        _needShapeChanged = false;
        SetCurrentStatus(UIState::Normal);
    } else if (r.innerHitResult != InnerHitResult::Miss && Model && Model->AllCheckPointHasHitResult()) {
        // A completed hold stays in the held shape until its tail reaches the key row. The moving
        // shape would hide it at once, since every checkpoint now has a result.
        _needShapeChanged = true;
        SetCurrentStatus(UIState::Normal);
    } else {
        // A miss, or a result while checkpoints are still open (a broken hold).
        _needShapeChanged = false;
        SetCurrentStatus(UIState::Miss);
    }
}

void SingleHoldBeatmapCell::OnHeadHitResultChanged(const HitResult& r) {
    // Only a valid score pins the head; any other head result leaves shape and status untouched.
    if (!r.IsValidScore()) return;
    _needShapeChanged = true;
    SetCurrentStatus(UIState::Normal);
}

void SingleHoldBeatmapCell::RefreshScalePercentage(float s) {
    // The head is sized even if this draw has just hidden the view. When s is zero or negative it
    // keeps its previous scale.
    DealDrawing();
    if (s > 0.0f) {
        if (Node* n = NodeOf(headNode.Get())) n->SetLocalScale({s, s * s, 1.0f});
    }
}

void SingleHoldBeatmapCell::PlaceTail(int key, float tailTimestamp, float playingTime,
                                      BeatmapCellUtility::LinePosition& tailLine) {
    // The line is handed back in stage coordinates, so the caller can build the body from the same
    // edge the cap sits on.
    tailLine = BeatmapCellUtility::CalculateLinePositionsAt(key, tailTimestamp, playingTime);
    const float t = GameUtilities::CalculateScaleAt(tailTimestamp, playingTime);
    // The cap is centred between the two sides: x values of 90 and 110 put it at 100. The left
    // side's height stands for the whole edge.
    const Vector2f q = TransformToLocalPosition((tailLine.LeftSide.x + tailLine.RightSide.x) * 0.5f, tailLine.LeftSide.y);
    if (Node* n = NodeOf(tailNode.Get())) {
        n->SetLocalPosition({q.x, q.y, 0.0f});
        n->SetLocalScale({t, t * t, 1.0f});
    }
}

void SingleHoldBeatmapCell::DealDrawing() {
    // The drawing methods below use Model unchecked and rely on this test.
    if (!Model || !LiveNode()) return;
    // One reading of the clock for the whole shape, so head and tail agree.
    const float playingTime = PlayRoomContext::PlayingTime();
    if (_needShapeChanged) DealHeldShape(playingTime);
    else DealMovingShape(playingTime);
}

void SingleHoldBeatmapCell::DealHeldShape(float playingTime) {
    const BeatmapActionModel& action = Model->Model;
    const int key = static_cast<int>(action.key());
    // The sum is taken in 64 bits because 2,000,000,000 + 200,000,000 would exceed the 32-bit
    // limit of 2,147,483,647.
    const float tailTs = static_cast<float>(int64_t{action.ts} + action.duration);
    constexpr float w = CellUIConstant::LineNormalWidth;

    const Vector2f keyNode = CellUIConstant::KeyNodeRealPosition(key);
    // Converted anew on each draw: the head must stay at a fixed stage point, such as (-302, -383)
    // for lane 0, while the view moves beneath it.
    const Vector2f h = TransformToLocalPosition(keyNode.x, keyNode.y);
    Place(headShapeChangedNode.Get(), h);

    BeatmapCellUtility::LinePosition tail;
    PlaceTail(key, tailTs, playingTime, tail);
    const Vector2f q = TransformToLocalPosition((tail.LeftSide.x + tail.RightSide.x) * 0.5f, tail.LeftSide.y);
    // Both points are in the view's local space, so their heights compare directly. Leaving here
    // also avoids a body with no height or one turned upside down.
    if (h.y >= q.y) {
        // The tail has reached the key row: the hold is over on screen.
        NeedHidden(true);
        return;
    }

    if (PolygonGraphic* body = shapeChangedLinePloygon.Get()) {
        Place(body, h);
        // The body's node was just placed at h, so its points are relative to h: with h at (10,
        // -50), a tail corner at (15, 200) becomes (5, 250).
        const Vector2f right = Minus(TransformToLocalPosition(tail.RightSide.x, tail.RightSide.y), h);
        const Vector2f left = Minus(TransformToLocalPosition(tail.LeftSide.x, tail.LeftSide.y), h);
        // The key-row edge has the unscaled width: the scale on the key row is 1.
        _quad = {Vec2{-w * 0.5f, 0.0f}, Vec2{w * 0.5f, 0.0f}, Vec2{right.x, right.y}, Vec2{left.x, left.y}};
        body->AssignPoints(_quad);
        body->SetVerticesDirty();
    }

    // These four switches mirror those at the end of DealMovingShape, so one head and one body are
    // shown whichever shape was drawn before.
    ShowInHierarchy(headNode.Get(), false);
    ShowInHierarchy(headShapeChangedNode.Get(), true);
    ShowSelf(shapeChangedLinePloygon.Get(), true);
    ShowSelf(normalLinePloygon.Get(), false);
}

void SingleHoldBeatmapCell::DealMovingShape(float playingTime) {
    // In this shape a full set of checkpoint results means nothing is left to play, so the view
    // goes without waiting for its tail.
    if (Model->AllCheckPointHasHitResult()) {
        NeedHidden(true);
        return;
    }
    const BeatmapActionModel& action = Model->Model;
    const int key = static_cast<int>(action.key());
    const float headTs = static_cast<float>(action.ts);
    const float tailTs = static_cast<float>(int64_t{action.ts} + action.duration);

    const BeatmapCellUtility::LinePosition head = BeatmapCellUtility::CalculateLinePositionsAt(key, headTs, playingTime);
    BeatmapCellUtility::LinePosition tail;
    PlaceTail(key, tailTs, playingTime, tail);

    if (PolygonGraphic* body = normalLinePloygon.Get()) {
        // The polygon's node sits at the view's origin, which the movement has just put on the head.
        const Vector2f a = TransformToLocalPosition(head.LeftSide.x, head.LeftSide.y);
        const Vector2f b = TransformToLocalPosition(head.RightSide.x, head.RightSide.y);
        const Vector2f c = TransformToLocalPosition(tail.RightSide.x, tail.RightSide.y);
        const Vector2f d = TransformToLocalPosition(tail.LeftSide.x, tail.LeftSide.y);
        // Head left, head right, tail right, tail left: this order follows the outline, and
        // swapping the last two would make the sides cross.
        _quad = {Vec2{a.x, a.y}, Vec2{b.x, b.y}, Vec2{c.x, c.y}, Vec2{d.x, d.y}};
        body->AssignPoints(_quad);
        body->SetVerticesDirty();
    }

    // Needed on every draw, since a hold that breaks after being held returns from the pinned head
    // and held body to this shape.
    ShowInHierarchy(headNode.Get(), true);
    ShowInHierarchy(headShapeChangedNode.Get(), false);
    ShowSelf(shapeChangedLinePloygon.Get(), false);
    ShowSelf(normalLinePloygon.Get(), true);
}

} // namespace Korvo::Game
