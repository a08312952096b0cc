#pragma once
// One lane's key look as a table of pre-built states selected by class. Entering asks the
// current state first (a state may refuse its successor); the entered state's DidEnter runs
// before it becomes current, so it still sees what it replaces.
#include <memory>
#include <typeindex>

#include "playroom/rules/StateTable.h"
#include "playroom/view/lanes/KeyState.h"

namespace Korvo::Game::StateMachines {

class KeyStateMachine : public StateTable<KeyState> {
public:
    // One object of each state class, all bound to the same lane's nodes. Nothing is current
    // until the first entry, which always succeeds.
    KeyStateMachine(std::unique_ptr<IdleKeyState> idle, std::unique_ptr<TouchingInvalidKeyState> touchingInvalid,
                    std::unique_ptr<TouchingLineHitKeyState> touchingLineHit,
                    std::unique_ptr<TouchingSingleHitKeyState> touchingSingleHit,
                    std::unique_ptr<TouchingValidKeyState> touchingValid);

    IdleKeyState& Idle() const { return *_idleKeyState; }
    TouchingInvalidKeyState& TouchingInvalid() const { return *_touchingInvalidKeyState; }
    TouchingLineHitKeyState& TouchingLineHit() const { return *_touchingLineHitKeyState; }
    TouchingSingleHitKeyState& TouchingSingleHit() const { return *_touchingSingleHitKeyState; }
    TouchingValidKeyState& TouchingValid() const { return *_touchingValidKeyState; }

private:
    KeyState* StateFor(std::type_index stateClass) const override;

    std::unique_ptr<IdleKeyState> _idleKeyState;
    std::unique_ptr<TouchingInvalidKeyState> _touchingInvalidKeyState;
    std::unique_ptr<TouchingLineHitKeyState> _touchingLineHitKeyState;
    std::unique_ptr<TouchingSingleHitKeyState> _touchingSingleHitKeyState;
    std::unique_ptr<TouchingValidKeyState> _touchingValidKeyState;
};

} // namespace Korvo::Game::StateMachines
