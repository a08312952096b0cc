#pragma once
// One lane's key look as a table of pre-built states selected by class. Entering asks the
// current state first (a state may refuse its successor); the entered state's DidEnter runs
// before it becomes current, so it still sees what it replaces.
#include <memory>
#include <typeindex>

#include "playroom/view/KeyState.h"

namespace Korvo::Game::StateMachines {

class KeyStateMachine {
public:
    // One object of each state class, all bound to the same lane's nodes.
    KeyStateMachine(std::unique_ptr<IdleKeyState> idle, std::unique_ptr<TouchingInvalidKeyState> touchingInvalid,
                    std::unique_ptr<TouchingLineHitKeyState> touchingLineHit,
                    std::unique_ptr<TouchingSingleHitKeyState> touchingSingleHit,
                    std::unique_ptr<TouchingValidKeyState> touchingValid);
    KeyStateMachine(const KeyStateMachine&) = delete;
    KeyStateMachine& operator=(const KeyStateMachine&) = delete;

    // Enters `stateClass` unless the current state refuses it. The first entry always succeeds.
    void Enter(std::type_index stateClass);
    // Enters without asking. A class that is none of the five does nothing; entering the current
    // state runs its DidEnter again with itself as previous.
    void JudgeEnter(std::type_index stateClass);

    template <class State> void Enter() { Enter(std::type_index(typeid(State))); }
    template <class State> void JudgeEnter() { JudgeEnter(std::type_index(typeid(State))); }

    // Null until the first entry.
    KeyState* CurrentState() const { return _currentState; }
    template <class State> bool IsIn() const {
        return _currentState != nullptr && typeid(*_currentState) == typeid(State);
    }

    IdleKeyState& Idle() const { return *_idleKeyState; }
    TouchingInvalidKeyState& TouchingInvalid() const { return *_touchingInvalidKeyState; }
    TouchingLineHitKeyState& TouchingLineHit() const { return *_touchingLineHitKeyState; }
    TouchingSingleHitKeyState& TouchingSingleHit() const { return *_touchingSingleHitKeyState; }
    TouchingValidKeyState& TouchingValid() const { return *_touchingValidKeyState; }

private:
    KeyState* StateFor(std::type_index stateClass) const;

    KeyState* _currentState = nullptr;
    std::unique_ptr<IdleKeyState> _idleKeyState;
    std::unique_ptr<TouchingInvalidKeyState> _touchingInvalidKeyState;
    std::unique_ptr<TouchingLineHitKeyState> _touchingLineHitKeyState;
    std::unique_ptr<TouchingSingleHitKeyState> _touchingSingleHitKeyState;
    std::unique_ptr<TouchingValidKeyState> _touchingValidKeyState;
};

} // namespace Korvo::Game::StateMachines
