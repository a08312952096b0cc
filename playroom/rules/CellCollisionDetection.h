#pragma once
// Decides, for one lane touch at one moment, which cell it strikes and with what grade. Stateless:
// the state lives in the cell models and the lane's touch record. The first visible cell (in stage
// order) that answers decides; there is no search for the nearest cell.
#include <span>

#include "playroom/rules/BaseBeatmapCell.h"
#include "playroom/rules/HitBeatmapCellModel.h"
#include "playroom/rules/HoldBeatmapCellModel.h"
#include "playroom/rules/StageTouch.h"

namespace Korvo::Game {

enum class InnerDetectionResultInnerState : int32_t { None = 0, Effecting = 1, Effected = 2, Miss = 3 };

struct InnerDetectionResult {
    InnerDetectionResultInnerState State = InnerDetectionResultInnerState::None;
    BaseBeatmapCellModel* CellModel = nullptr; // the struck model; null for None and Miss
};

struct DetectionResult {
    InnerDetectionResultInnerState State = InnerDetectionResultInnerState::None;
    BaseBeatmapCell* Cell = nullptr; // the view that answered; null for None
};

class CellCollisionDetection {
public:
    struct Infos {
        float PlayingTime = 0.0f;
        GameDetailKeyType Key = GameDetailKeyType::First;
        Game::TouchInfo TouchInfo;
    };

    // cells: the views on the stage in stage order. Allocates nothing.
    static DetectionResult CollisionDetection(std::span<BaseBeatmapCell* const> cells, const Infos& infos);
    static InnerDetectionResult HitDetection(HitBeatmapCellModel& m, const Infos& infos);
    static InnerDetectionResult HoldDetection(HoldBeatmapCellModel& m, const Infos& infos);
    // t ≥ 0 and left ≤ t ≤ right; every window is inclusive at both ends.
    static bool TimestampInSection(float t, float left, float right) { return t >= 0.0f && left <= t && t <= right; }
};

} // namespace Korvo::Game
