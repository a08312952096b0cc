#pragma once
// What the game states do to the play room. The play room controller implements this; the game
// states hold it weakly, so a state entered while the play room is being torn down does nothing
// beyond announcing itself.
#include <functional>

namespace Korvo::Game::StateMachines {

class IGameStageControl {
public:
    virtual ~IGameStageControl() = default;

    // false: start or continue the music if it is not playing and clear the paused flag.
    // true: pause the music if it is playing and set the paused flag.
    virtual void SetStage(bool pause) = 0;

    // The pause node ("StartButton").
    virtual void ShowPauseNode() = 0;
    virtual void TryDismissPauseNode() = 0;

    // The 3-2-1 countdown shown before play resumes from pause; `action` runs once it completes.
    virtual void ShowCountDownStartNode(std::function<void()> action) = 0;
    // Hides the countdown number; the countdown itself keeps running.
    virtual void TryDismissCountDownNode() = 0;

    // Pauses and then stops the music player.
    virtual void ReleaseResource() = 0;
    // Shows the result screen (after an interstitial advertisement when one is ready).
    virtual void TryProcessToNext() = 0;
    // Goes back to the main song list.
    virtual void ProcessQuit() = 0;
    // Loads the play room again for the same stage.
    virtual void ProcessRestartHandler() = 0;
};

} // namespace Korvo::Game::StateMachines
