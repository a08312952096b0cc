#pragma once
// Holds one object of each game state and switches between them. A play begins paused: the
// machine starts in the pause state without entering it, so the first play goes through the
// countdown like every resume.
#include <memory>
#include <typeindex>

#include "playroom/rules/GameState.h"
#include "playroom/rules/StateTable.h"

namespace Korvo::Game::StateMachines {

class GameStateMachine : public StateTable<GameState> {
public:
    explicit GameStateMachine(std::weak_ptr<IGameStageControl> stage);

private:
    GameState* StateFor(std::type_index stateClass) const override;

    std::unique_ptr<GamePlayingState> _gamePlayingState;
    std::unique_ptr<GamePauseState> _gamePauseState;
    std::unique_ptr<GameOverState> _gameOverState;
    std::unique_ptr<GameQuiteState> _gameQuiteState;
    std::unique_ptr<GameRestartState> _gameRestartState;
};

} // namespace Korvo::Game::StateMachines
