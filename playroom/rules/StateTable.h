#pragma once
// The switching shared by the play's state machines: a table of pre-built state objects selected
// by class. Entering asks the current state first (a state may refuse its successor); the
// entered state's DidEnter(previous) runs before it becomes current, so it still sees what it
// replaces. A class the table does not hold does nothing; entering the current state runs its
// entry again with itself as previous.
#include <typeindex>
#include <typeinfo>

namespace Korvo::Game::StateMachines {

template <class State>
class StateTable {
public:
    StateTable(const StateTable&) = delete;
    StateTable& operator=(const StateTable&) = delete;

    // Enters the state of class `stateClass` when the current state allows it (or none is current).
    void Enter(std::type_index stateClass) {
        if (_currentState == nullptr || _currentState->IsValidNextState(stateClass)) JudgeEnter(stateClass);
    }
    // Enters without asking the current state.
    void JudgeEnter(std::type_index stateClass) {
        State* next = StateFor(stateClass);
        if (next == nullptr) return;
        next->DidEnter(_currentState);
        _currentState = next;
    }

    template <class S> void Enter() { Enter(std::type_index(typeid(S))); }
    template <class S> void JudgeEnter() { JudgeEnter(std::type_index(typeid(S))); }

    State* CurrentState() const { return _currentState; }
    // True when the current state is exactly of class `S`.
    template <class S> bool IsIn() const { return _currentState != nullptr && typeid(*_currentState) == typeid(S); }

protected:
    StateTable() = default;
    ~StateTable() = default;

    // The table's object of class `stateClass`, or null.
    virtual State* StateFor(std::type_index stateClass) const = 0;

    State* _currentState = nullptr;
};

} // namespace Korvo::Game::StateMachines
