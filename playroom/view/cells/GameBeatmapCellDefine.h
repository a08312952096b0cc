#pragma once
// Which view a cell gets: its kind from the beatmap action, the template it is made from, and the
// cell view component of a view.
#include "playroom/rules/BaseBeatmapCellModel.h"
#include "playroom/rules/BeatmapModel.h"
#include "playroom/rules/GameEnums.h"

namespace Quorlin::Platform {
class Node;
}

namespace Korvo::Game {

class BaseBeatmapCell;
class BeatmapCellView;

class GameBeatmapCellDefine {
public:
    static constexpr const char* kSingleHitPrefab = "Prefabs/PlayRoom/SingleHitCell";
    static constexpr const char* kSingleHoldPrefab = "Prefabs/PlayRoom/SingleHoldCell";

    // SingleHold for a hold action, SingleHit for every other.
    static CellType GenCellType(const BeatmapActionModel& action);
    // A new view from the template of `cellType`, refreshed with `model`; none when the type is
    // neither kind, the model is not of that kind, or the template cannot be made (logged).
    static BeatmapCellView* GenPrefabWith(CellType cellType, BaseBeatmapCellModel& model);
    // The view's cell view component: the single-tap one if it has one, else the hold one, else none.
    static BeatmapCellView* CellTypeOf(BaseBeatmapCell* view);
    static BeatmapCellView* CellTypeOf(const Quorlin::Platform::Node* view);

    // Makes the two view components known to the layout loader under their type names
    // ("SingleHitBeatmapCell", "SingleHoldBeatmapCell"). Safe to call more than once.
    static void RegisterComponents();
};

} // namespace Korvo::Game
