#pragma once
// The five game states of a play. Entering a state announces the change through the notification
// "GameStateChanged" and then acts on the play room; the states never decide when to change, the
// play room does.
#include <memory>
#include <typeindex>

#include "playroom/rules/IGameStageControl.h"

namespace Korvo::Game::StateMachines {

// Name of the notification posted on every state entry. Its two arguments are `const void*`
// values that point at `const GameState` objects: [0] the previous state (null when there was
// none), [1] the entered state. Observers compare them with the machine's states or cast them
// back to `const GameState*`; they stay valid as long as the machine that posted them.
inline constexpr const char* kGameStateChangedNotification = "GameStateChanged";

class GameState {
public:
    explicit GameState(std::weak_ptr<IGameStageControl> stage) : Stage(std::move(stage)) {}
    virtual ~GameState() = default;
    GameState(const GameState&) = delete;
    GameState& operator=(const GameState&) = delete;

    // Whether this state lets the machine move on to a state of class `stateClass`.
    virtual bool IsValidNextState(std::type_index stateClass) const;
    // Called before the machine makes this state current; `previousState` may be null.
    virtual void DidEnter(GameState* previousState);

    // The play room while it exists, else null.
    std::shared_ptr<IGameStageControl> CurrentStage() const { return Stage.lock(); }

    // Weak: a state must not keep the play room alive.
    std::weak_ptr<IGameStageControl> Stage;
};

class GamePlayingState : public GameState {
public:
    using GameState::GameState;
    bool IsValidNextState(std::type_index stateClass) const override;
    void DidEnter(GameState* previousState) override;
};

class GamePauseState : public GameState {
public:
    using GameState::GameState;
    bool IsValidNextState(std::type_index stateClass) const override;
    void DidEnter(GameState* previousState) override;
};

class GameOverState : public GameState {
public:
    using GameState::GameState;
    bool IsValidNextState(std::type_index stateClass) const override;
    void DidEnter(GameState* previousState) override;
};

class GameQuiteState : public GameState {
public:
    using GameState::GameState;
    bool IsValidNextState(std::type_index stateClass) const override;
    void DidEnter(GameState* previousState) override;
};

class GameRestartState : public GameState {
public:
    using GameState::GameState;
    bool IsValidNextState(std::type_index stateClass) const override;
    void DidEnter(GameState* previousState) override;
};

} // namespace Korvo::Game::StateMachines
