/*
 * Makes cell views from layout templates and finds the cell view component of an existing view.
 * GenPrefabWith matches the model's class to the requested type, then Make registers the
 * components, instantiates the template and binds the model. Whoever receives a view from here
 * therefore gets one that has already been refreshed.
 */
#include "playroom/view/cells/GameBeatmapCellDefine.h"

#include "platform/core/Log.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "playroom/view/cells/SingleHitBeatmapCell.h"
#include "playroom/view/cells/SingleHoldBeatmapCell.h"

namespace Korvo::Game {

using Quorlin::Platform::ComponentRegistry;
using Quorlin::Platform::Node;

CellType GameBeatmapCellDefine::GenCellType(const BeatmapActionModel& action) {
    return BaseBeatmapCellModel::GenCellType(action);
}

void GameBeatmapCellDefine::RegisterComponents() {
    // Each type is checked on its own, so a repeated call registers only what is still absent.
    if (!ComponentRegistry::IsRegistered(SingleHitBeatmapCell::kTypeName))
        ComponentRegistry::Register<SingleHitBeatmapCell>(SingleHitBeatmapCell::kTypeName);
    if (!ComponentRegistry::IsRegistered(SingleHoldBeatmapCell::kTypeName))
        ComponentRegistry::Register<SingleHoldBeatmapCell>(SingleHoldBeatmapCell::kTypeName);
}

namespace {

template <class View>
BeatmapCellView* Make(const char* prefab, BaseBeatmapCellModel& model) {
    // Registration comes before instantiation because the loader looks the view components up by
    // type name.
    GameBeatmapCellDefine::RegisterComponents();
    Node* node = Quorlin::Platform::Instantiate(prefab);
    if (!node) return nullptr; // the loader has logged why
    auto* view = node->GetComponent<View>();
    if (!view) {
        Quorlin::Platform::Log::Error(std::string("GameBeatmapCellDefine >> ") + prefab + " has no " + View::kTypeName);
        // The node is already instantiated, so it has to be destroyed here or it would remain
        // without an owner.
        Node::DestroyImmediate(node);
        return nullptr;
    }
    view->Refresh(&model);
    return view;
}

} // namespace

BeatmapCellView* GameBeatmapCellDefine::GenPrefabWith(CellType cellType, BaseBeatmapCellModel& model) {
    switch (cellType) {
    case CellType::SingleHit:
        // Checked before anything is made: a view's Refresh silently ignores a model of the wrong
        // kind and would leave the new view unbound.
        if (!dynamic_cast<HitBeatmapCellModel*>(&model)) return nullptr;
        return Make<SingleHitBeatmapCell>(kSingleHitPrefab, model);
    case CellType::SingleHold:
        if (!dynamic_cast<HoldBeatmapCellModel*>(&model)) return nullptr;
        return Make<SingleHoldBeatmapCell>(kSingleHoldPrefab, model);
    default:
        return nullptr;
    }
}

BeatmapCellView* GameBeatmapCellDefine::CellTypeOf(BaseBeatmapCell* view) {
    // A null view gives null here, so callers need no check of their own.
    return dynamic_cast<BeatmapCellView*>(view);
}

BeatmapCellView* GameBeatmapCellDefine::CellTypeOf(const Node* view) {
    if (!view) return nullptr;
    if (auto* hit = view->GetComponent<SingleHitBeatmapCell>()) return hit;
    return view->GetComponent<SingleHoldBeatmapCell>();
}

} // namespace Korvo::Game
