/*
 * Keeps a lane's touch record: state and LatelyKey are always written together, and a touch still
 * Virgin at the time limit becomes EndExpired.
 */
#include "playroom/rules/StageTouch.h"

namespace Korvo::Game {

void StageTouch::RefreshTouchState(std::optional<Game::TouchState> touchState, std::optional<GameDetailKeyType> latelyKey) {
    TouchState = touchState;
    LatelyKey = latelyKey;
}

void StageTouch::RefreshExpireIfNeed(double now, GameDetailKeyType key) {
    // Without a begin time nothing expires; a touch begun at 1000 expires from 4000 on, the limit
    // included.
    if (TouchState == Game::TouchState::Virgin && TouchBeganTs && now - *TouchBeganTs >= kExpireAfterMs) {
        RefreshTouchState(Game::TouchState::EndExpired, key);
    }
}

bool StageTouch::IsTouchBeganInvalid() const { return TouchState == Game::TouchState::BeganInvalid; }

void StageTouch::ResetDetailStatus() {
    TouchState = Game::TouchState::Virgin;
    LatelyKey.reset();
    TouchingCellModel = nullptr;
    TouchBeganTs.reset();
}

} // namespace Korvo::Game
