#pragma once
// Lane input for a layout with four lane buttons instead of the touch band: each button reports
// its own presses by name. Only the visibly drawn pixels of a button take a touch.
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "playroom/rules/StageTouch.h"
#include "playroom/view/lanes/PlayRoomTouchButton.h"

namespace Korvo::Game {

class PlayRoomTouches : public Quorlin::Platform::Component {
public:
    // Touches on a button's transparent pixels pass through.
    static constexpr float kAlphaHitTestMinimumThreshold = 0.01f;

    PlayRoomTouches();

    Quorlin::Platform::ComponentRef<PlayRoomTouchButton> firstButton;
    Quorlin::Platform::ComponentRef<PlayRoomTouchButton> secondButton;
    Quorlin::Platform::ComponentRef<PlayRoomTouchButton> thirdButton;
    Quorlin::Platform::ComponentRef<PlayRoomTouchButton> forthButton;

    // Raised with the one lane whose phase changed.
    Quorlin::Platform::Event<const TouchInfo&> TouchStatusChangedHandler;

    TouchInfo firstButtonTouchingStatus;
    TouchInfo secondButtonTouchingStatus;
    TouchInfo thirdButtonTouchingStatus;
    TouchInfo forthButtonTouchingStatus;

    void OnReceivedTouchedBegan(const std::string& name);
    void OnReceivedTouchedEnded(const std::string& name);
    void OnReceivedTouchedCanceled(const std::string& name);

    // "FirstButton" … "ForthButton" → their lanes; any other name → none.
    static std::optional<GameDetailKeyType> JudgingStr(const std::string& name);

    // Fields "firstButton" … "forthButton": references to nodes carrying a PlayRoomTouchButton.
    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    TouchInfo* StatusFor(GameDetailKeyType lane);
    void Released(const std::string& name);

    struct Subscription {
        Quorlin::Platform::ComponentRef<PlayRoomTouchButton> button;
        int began = 0, ended = 0, canceled = 0;
    };
    Subscription _subscriptions[4];
};

} // namespace Korvo::Game
