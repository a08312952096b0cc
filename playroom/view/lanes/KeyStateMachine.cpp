/*
 * Owns the five key states of a lane and finds one by its class. The constructor rejects an
 * incomplete set, so the accessors can dereference without checks. StateFor is the lookup this
 * class supplies to its StateTable base.
 */
#include "playroom/view/lanes/KeyStateMachine.h"

#include <stdexcept>

namespace Korvo::Game::StateMachines {

KeyStateMachine::KeyStateMachine(std::unique_ptr<IdleKeyState> idle,
                                 std::unique_ptr<TouchingInvalidKeyState> touchingInvalid,
                                 std::unique_ptr<TouchingLineHitKeyState> touchingLineHit,
                                 std::unique_ptr<TouchingSingleHitKeyState> touchingSingleHit,
                                 std::unique_ptr<TouchingValidKeyState> touchingValid)
    : _idleKeyState(std::move(idle)), _touchingInvalidKeyState(std::move(touchingInvalid)),
      _touchingLineHitKeyState(std::move(touchingLineHit)), _touchingSingleHitKeyState(std::move(touchingSingleHit)),
      _touchingValidKeyState(std::move(touchingValid)) {
    // Checked after the moves, so the members are tested and not the emptied parameters. A throw
    // here still destroys the states already taken over.
    if (!_idleKeyState || !_touchingInvalidKeyState || !_touchingLineHitKeyState || !_touchingSingleHitKeyState ||
        !_touchingValidKeyState) {
        throw std::invalid_argument("KeyStateMachine needs all five key states");
    }
}

// Matches the exact class: a class derived from one of the five, or KeyState itself, finds nothing
// and yields null.
KeyState* KeyStateMachine::StateFor(std::type_index stateClass) const {
    if (stateClass == typeid(IdleKeyState)) return _idleKeyState.get();
    if (stateClass == typeid(TouchingInvalidKeyState)) return _touchingInvalidKeyState.get();
    if (stateClass == typeid(TouchingLineHitKeyState)) return _touchingLineHitKeyState.get();
    if (stateClass == typeid(TouchingSingleHitKeyState)) return _touchingSingleHitKeyState.get();
    if (stateClass == typeid(TouchingValidKeyState)) return _touchingValidKeyState.get();
    return nullptr;
}

} // namespace Korvo::Game::StateMachines
