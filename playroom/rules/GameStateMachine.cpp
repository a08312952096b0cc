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

void GameStateMachine::Enter(std::type_index stateClass) {
    if (_currentState == nullptr || _currentState->IsValidNextState(stateClass)) JudgeEnter(stateClass);
}

void GameStateMachine::JudgeEnter(std::type_index stateClass) {
    GameState* next = StateFor(stateClass);
    if (next == nullptr) return;
    // The entered state sees the one it replaces; it becomes current only after its entry ran.
    next->DidEnter(_currentState);
    _currentState = next;
}

GameState* GameStateMachine::StateFor(std::type_index stateClass) const {
    if (stateClass == typeid(GamePlayingState)) return _gamePlayingState.get();
    if (stateClass == typeid(GamePauseState)) return _gamePauseState.get();
    if (stateClass == typeid(GameOverState)) return _gameOverState.get();
    if (stateClass == typeid(GameQuiteState)) return _gameQuiteState.get();
    if (stateClass == typeid(GameRestartState)) return _gameRestartState.get();
    return nullptr;
}

} // namespace Korvo::Game::StateMachines
