#include "playroom/rules/GameState.h"

#include "platform/core/NotificationHub.h"

namespace Korvo::Game::StateMachines {

using Quorlin::Platform::NotificationArgs;
using Quorlin::Platform::NotificationHub;

bool GameState::IsValidNextState(std::type_index) const {
    return true;
}

void GameState::DidEnter(GameState* previousState) {
    const void* previous = static_cast<const GameState*>(previousState);
    const void* entered = static_cast<const GameState*>(this);
    NotificationHub::Default().Post(kGameStateChangedNotification, NotificationArgs{previous, entered});
}

// Every transition is allowed; the states that leave the scene simply have nothing after them.
bool GamePlayingState::IsValidNextState(std::type_index) const {
    return true;
}
bool GamePauseState::IsValidNextState(std::type_index) const {
    return true;
}
bool GameOverState::IsValidNextState(std::type_index) const {
    return true;
}
bool GameQuiteState::IsValidNextState(std::type_index) const {
    return true;
}
bool GameRestartState::IsValidNextState(std::type_index) const {
    return true;
}

void GamePlayingState::DidEnter(GameState* previousState) {
    GameState::DidEnter(previousState);
    auto stage = CurrentStage();
    if (!stage) return;
    stage->TryDismissPauseNode();
    if (dynamic_cast<GamePauseState*>(previousState) != nullptr) {
        // Coming back from pause: give the player a countdown before the music runs again. The
        // countdown may outlive the play room, so the resume holds it weakly too.
        std::weak_ptr<IGameStageControl> weak = Stage;
        stage->ShowCountDownStartNode([weak] {
            if (auto s = weak.lock()) s->SetStage(false);
        });
    } else {
        stage->SetStage(false);
    }
}

void GamePauseState::DidEnter(GameState* previousState) {
    GameState::DidEnter(previousState);
    auto stage = CurrentStage();
    if (!stage) return;
    // A second pause must not show the node twice or touch the music again.
    if (dynamic_cast<GamePauseState*>(previousState) != nullptr) return;
    stage->SetStage(true);
    stage->TryDismissCountDownNode();
    stage->ShowPauseNode();
}

void GameOverState::DidEnter(GameState* previousState) {
    GameState::DidEnter(previousState);
    auto stage = CurrentStage();
    if (!stage) return;
    stage->ReleaseResource();
    stage->TryProcessToNext();
}

void GameQuiteState::DidEnter(GameState* previousState) {
    GameState::DidEnter(previousState);
    auto stage = CurrentStage();
    if (!stage) return;
    stage->ReleaseResource();
    stage->ProcessQuit();
}

void GameRestartState::DidEnter(GameState* previousState) {
    GameState::DidEnter(previousState);
    auto stage = CurrentStage();
    if (!stage) return;
    stage->ReleaseResource();
    stage->ProcessRestartHandler();
}

} // namespace Korvo::Game::StateMachines
