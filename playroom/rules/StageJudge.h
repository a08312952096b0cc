#pragma once
// The judge step for one lane touch, run by the play room controller once per frame for every
// touched or just-released lane (and once more at the moment a lane is released): expire the
// touch, judge it against the visible cells, apply the outcome to the touch record and book it.
#include <span>

#include "playroom/rules/CellCollisionDetection.h"
#include "playroom/rules/GameStageViewModel.h"

namespace Korvo::Game {

// The lane key visuals, refreshed from the touch record at two points of the step. The lane key
// state machines implement it; the step runs without them when none is given.
class ILaneKeyStateRefresher {
public:
    virtual ~ILaneKeyStateRefresher() = default;
    // Right after the expiry check, before judging.
    virtual void RefreshBeforeJudge(GameDetailKeyType lane, TouchInfo& info) = 0;
    // After the outcome has been applied to the touch record; not called while the playing time
    // is not yet positive. `result` says which view answered (its model's DepartureKeyType()
    // decides the struck-tap look), and an Effected touch is expected to move on to EndEffected.
    virtual void RefreshAfterJudge(GameDetailKeyType lane, TouchInfo& info, const DetectionResult& result) = 0;
};

class StageJudge {
public:
    // now: the playing time read once at the start of the judge loop (for the expiry check); the
    // judgement itself reads the playing time again from the play room context. Returns what the
    // detection answered (None when the step stopped early). Allocates nothing unless a new
    // result is booked.
    static DetectionResult JudgeLaneTouch(GameDetailKeyType lane, TouchInfo& info, double now,
                                          std::span<BaseBeatmapCell* const> cells, GameStageViewModel& viewModel,
                                          ILaneKeyStateRefresher* keyStates);
};

} // namespace Korvo::Game
