#pragma once
// What the cell spawner needs of the play room controller: the list of views on the stage, the
// operation that puts a view under the cell node, the bookkeeper and the spawner itself. The
// controller implements it and hands the spawner a weak pointer to itself, so a spawner that
// outlives its play room does nothing.
#include <vector>

#include "playroom/rules/BaseBeatmapCell.h"

namespace Korvo::Game {

class BeatmapCellView;
class CellLiveController;
class GameStageViewModel;

class ICellStage {
public:
    virtual ~ICellStage() = default;

    // The views on the stage, in the order they were spawned. Hit detection and the movement read
    // it; the spawner appends to it and removes from it.
    virtual std::vector<BaseBeatmapCell*>& VisibleBeatmapObjs() = 0;
    // Parents the view under the cell node ("CellNodes") and resets its local scale to 1.
    virtual void AddBeatmapObj(BeatmapCellView& view) = 0;
    // Books judged cells; null while there is none (nothing is recorded then).
    virtual GameStageViewModel* StageViewModel() = 0;
    // The play room's spawner; null before it is made.
    virtual Game::CellLiveController* CellLiveController() = 0;
};

} // namespace Korvo::Game
