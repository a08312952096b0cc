#include "playroom/rules/StageJudge.h"

#include "playroom/rules/PlayRoomContext.h"

namespace Korvo::Game {

DetectionResult StageJudge::JudgeLaneTouch(GameDetailKeyType lane, TouchInfo& info, double now,
                                           std::span<BaseBeatmapCell* const> cells, GameStageViewModel& viewModel,
                                           ILaneKeyStateRefresher* keyStates) {
    StageTouch* touch = info.touch;
    if (!touch) return {};
    touch->RefreshExpireIfNeed(now, lane);
    if (keyStates) keyStates->RefreshBeforeJudge(lane, info);

    // Nothing is judged before the music has started; once it has, presses are compared on the
    // judged time, so a player's steady lateness (the input offset) does not cost grades.
    if (PlayRoomContext::PlayingTime() <= 0.0f) return {};
    const float t = PlayRoomContext::JudgedTime();

    const DetectionResult result = CellCollisionDetection::CollisionDetection(cells, {t, lane, info});
    BaseBeatmapCellModel* model = result.Cell ? result.Cell->CellModel() : nullptr;
    switch (result.State) {
    case InnerDetectionResultInnerState::Effecting:
        touch->RefreshTouchState(TouchState::Effecting, info.key);
        break;
    case InnerDetectionResultInnerState::Effected:
        // A finished hold leaves the touch fresh but still bound to it, so it strikes nothing else.
        touch->RefreshTouchState(model && model->CellType == CellType::SingleHold ? TouchState::Virgin : TouchState::Effected,
                                 info.key);
        break;
    case InnerDetectionResultInnerState::Miss:
        touch->RefreshTouchState(TouchState::EndExpired, info.key);
        break;
    case InnerDetectionResultInnerState::None:
        break;
    }
    // A late touch's cell has no result yet, so booking it is a no-op until it is recycled.
    if (model) viewModel.Record(*model);
    if (keyStates) keyStates->RefreshAfterJudge(lane, info, result);
    return result;
}

} // namespace Korvo::Game
