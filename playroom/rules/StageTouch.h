#pragma once
// One touch record per lane (not per finger): when the current touch began, where it stands and
// which cell it has struck. A touch that has struck a cell can strike no other.
#include <optional>

#include "playroom/rules/GameEnums.h"

namespace Korvo::Game {

class BaseBeatmapCellModel;

struct StageTouch {
    // A touch that strikes nothing for this long stops counting as a fresh touch.
    static constexpr double kExpireAfterMs = 3000.0;

    std::optional<double> TouchBeganTs;
    std::optional<Game::TouchState> TouchState;
    std::optional<GameDetailKeyType> LatelyKey;
    BaseBeatmapCellModel* TouchingCellModel = nullptr;

    void RefreshTouchState(std::optional<Game::TouchState> touchState, std::optional<GameDetailKeyType> latelyKey);
    void RefreshExpireIfNeed(double now, GameDetailKeyType key);
    bool IsTouchBeganInvalid() const;
    void ResetDetailStatus();
};

struct TouchInfo {
    GameDetailKeyType key = GameDetailKeyType::First;
    TouchingPhase phase = TouchingPhase::Touching;
    // The lane's touch record; not owned (the play room controller keeps one per lane).
    StageTouch* touch = nullptr;
};

} // namespace Korvo::Game
