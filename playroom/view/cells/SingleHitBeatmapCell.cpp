/*
 * Shows a single-tap cell and hides it when a result arrives. Binding a model releases the
 * previous one, picks the head sprite, sets the smallest scale and installs a handler on the new
 * model. Later scale calls resize only the head node, not the view's root.
 */
#include "playroom/view/cells/SingleHitBeatmapCell.h"

#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "playroom/view/cells/BeatmapCellConstant.h"

namespace Korvo::Game {

using Quorlin::Platform::Image;
using Quorlin::Platform::Node;

void SingleHitBeatmapCell::Load(const Quorlin::Platform::LayoutFields& fields) {
    normalPressureImage = fields.SpriteValue("normalPressureImage");
    dualPressureImage = fields.SpriteValue("dualPressureImage");
}

Image* SingleHitBeatmapCell::HeadImage() const {
    // The cached reference is weak; once it no longer yields an image, or if none was found
    // before, the child node is searched again.
    if (Image* cached = _headImage.Get()) return cached;
    Node* node = LiveNode();
    Node* head = node ? node->Find(kHeadNodeName) : nullptr;
    Image* image = head ? head->GetComponent<Image>() : nullptr;
    _headImage = image;
    return image;
}

void SingleHitBeatmapCell::ChooseHeadSprite() {
    _isObjInited = true;
    const bool dual = model && model->userInfo() && model->userInfo()->DualPressure;
    if (Image* head = HeadImage()) head->SetSprite(dual ? dualPressureImage : normalPressureImage);
}

void SingleHitBeatmapCell::Refresh(BaseBeatmapCellModel* m) {
    auto* hit = dynamic_cast<HitBeatmapCellModel*>(m);
    if (!hit) return;
    // The model this view leaves must no longer drive it: a late result for it would hide the
    // view while it shows another cell.
    if (model && model != hit) model->Resign();
    model = hit;
    BaseBeatmapCell::Refresh(hit);
    hit->isInited = true;

    // Without a live node the sprite choice is put off until RefreshScalePercentage next finds
    // one.
    if (LiveNode()) ChooseHeadSprite();
    else _isObjInited = false;

    RefreshScalePercentage(BeatmapCellConstant::CellMinScalePercentage);
    Refresh();
    NeedHidden(false);
}

void SingleHitBeatmapCell::Refresh() {
    if (!model) return;
    // Clears what the model was bound to before, also when the same model is bound again, so this
    // has to precede setting the new handler.
    model->Resign();
    model->SetHitResultChangedHandler([this](const HitResult& r) {
        if (!r.IsNone()) NeedHidden(true);
    });
}

void SingleHitBeatmapCell::RefreshScalePercentage(float s) {
    Node* node = LiveNode();
    if (!node) return;
    if (!_isObjInited) ChooseHeadSprite();
    if (Image* head = HeadImage()) {
        // At s = 0.5 the head is half as wide and a quarter as high.
        if (Node* headNode = head->GetNode()) headNode->SetLocalScale({s, s * s, 1.0f});
    }
}

} // namespace Korvo::Game
