#pragma once
// Holds one object of each game state and switches between them. A play begins paused: the
// machine starts in the pause state without entering it, so the first play goes through the
// countdown like every resume.
#include <memory>
#include <typeindex>

#include "playroom/rules/GameState.h"

namespace Korvo::Game::StateMachines {

class GameStateMachine {
public:
    explicit GameStateMachine(std::weak_ptr<IGameStageControl> stage);
    GameStateMachine(const GameStateMachine&) = delete;
    GameStateMachine& operator=(const GameStateMachine&) = delete;

    // Enters the state of class `stateClass` when the current state allows it.
    void Enter(std::type_index stateClass);
    // Enters without asking the current state. Classes other than the five do nothing;
    // re-entering the current state runs its entry again with itself as previous.
    void JudgeEnter(std::type_index stateClass);

    template <class State> void Enter() { Enter(std::type_index(typeid(State))); }
    template <class State> void JudgeEnter() { JudgeEnter(std::type_index(typeid(State))); }

    GameState* CurrentState() const { return _currentState; }
    // True when the current state is exactly of class `State`.
    template <class State> bool IsIn() const {
        return _currentState != nullptr && typeid(*_currentState) == typeid(State);
    }

private:
    GameState* StateFor(std::type_index stateClass) const;

    GameState* _currentState = nullptr;
    std::unique_ptr<GamePlayingState> _gamePlayingState;
    std::unique_ptr<GamePauseState> _gamePauseState;
    std::unique_ptr<GameOverState> _gameOverState;
    std::unique_ptr<GameQuiteState> _gameQuiteState;
    std::unique_ptr<GameRestartState> _gameRestartState;
};

} // namespace Korvo::Game::StateMachines
