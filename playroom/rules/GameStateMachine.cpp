/*
 * Creates the five states, which share one weak reference to the play room, and finds them by
 * class. The machine owns the state objects for its whole life, so the raw pointers it hands out
 * stay good as long as it does.
 */
#include "playroom/rules/GameStateMachine.h"

namespace Korvo::Game::StateMachines {

GameStateMachine::GameStateMachine(std::weak_ptr<IGameStageControl> stage)
    : _gamePlayingState(std::make_unique<GamePlayingState>(stage)),
      _gamePauseState(std::make_unique<GamePauseState>(stage)), _gameOverState(std::make_unique<GameOverState>(stage)),
      _gameQuiteState(std::make_unique<GameQuiteState>(stage)),
      _gameRestartState(std::make_unique<GameRestartState>(stage)) {
    // Current without being entered: nothing is paused or shown yet.
    _currentState = _gamePauseState.get();
}

// Matches the exact class: GameState itself, or a class derived from one of the five, gives null.
GameState* GameStateMachine::StateFor(std::type_index stateClass) const {
    if (stateClass == typeid(GamePlayingState)) return _gamePlayingState.get();
    if (stateClass == typeid(GamePauseState)) return _gamePauseState.get();
    if (stateClass == typeid(GameOverState)) return _gameOverState.get();
    if (stateClass == typeid(GameQuiteState)) return _gameQuiteState.get();
    if (stateClass == typeid(GameRestartState)) return _gameRestartState.get();
    return nullptr;
}

} // namespace Korvo::Game::StateMachines
