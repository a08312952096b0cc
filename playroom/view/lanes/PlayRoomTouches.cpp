/*
 * Turns the press events of up to four buttons into lane phases. Start subscribes to the buttons
 * that Load resolved; each event carries the button's node name, which is mapped to a lane, and
 * that lane's record is changed and reported only if its phase differs. Lifted and lost touches
 * share one release path. OnDestroy takes the listeners back, since they capture this component.
 */
#include "playroom/view/lanes/PlayRoomTouches.h"

#include "platform/core/Log.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Layout.h"

namespace Korvo::Game {

using Quorlin::Platform::Log;

PlayRoomTouches::PlayRoomTouches()
    : firstButtonTouchingStatus{GameDetailKeyType::First, TouchingPhase::Ended, nullptr},
      secondButtonTouchingStatus{GameDetailKeyType::Second, TouchingPhase::Ended, nullptr},
      thirdButtonTouchingStatus{GameDetailKeyType::Third, TouchingPhase::Ended, nullptr},
      forthButtonTouchingStatus{GameDetailKeyType::Forth, TouchingPhase::Ended, nullptr} {}

void PlayRoomTouches::Load(const Quorlin::Platform::LayoutFields& fields) {
    // An absent field leaves the reference as it was, so a layout may leave out a lane's button.
    if (fields.Has("firstButton")) firstButton = fields.ComponentValue<PlayRoomTouchButton>("firstButton");
    if (fields.Has("secondButton")) secondButton = fields.ComponentValue<PlayRoomTouchButton>("secondButton");
    if (fields.Has("thirdButton")) thirdButton = fields.ComponentValue<PlayRoomTouchButton>("thirdButton");
    if (fields.Has("forthButton")) forthButton = fields.ComponentValue<PlayRoomTouchButton>("forthButton");
}

void PlayRoomTouches::Start() {
    const Quorlin::Platform::ComponentRef<PlayRoomTouchButton> buttons[] = {firstButton, secondButton, thirdButton,
                                                                            forthButton};
    for (size_t i = 0; i < 4; ++i) {
        PlayRoomTouchButton* button = buttons[i].Get();
        // A lane without a button is skipped and its subscription slot stays at its defaults.
        if (!button) continue;
        // The threshold is a property of an image; a button with another kind of target graphic,
        // or none, keeps its ordinary hit area.
        if (auto* image = dynamic_cast<Quorlin::Platform::Image*>(button->TargetGraphic())) {
            image->SetAlphaHitTestMinimumThreshold(kAlphaHitTestMinimumThreshold);
        }
        // The button is stored beside its listener ids because the public button fields can be
        // reassigned after Start, and the ids belong to the button that issued them.
        Subscription& s = _subscriptions[i];
        s.button = button;
        s.began = button->TouchedBegan.AddListener([this](const std::string& n) { OnReceivedTouchedBegan(n); });
        s.ended = button->TouchedEnded.AddListener([this](const std::string& n) { OnReceivedTouchedEnded(n); });
        s.canceled =
            button->TouchedCanceled.AddListener([this](const std::string& n) { OnReceivedTouchedCanceled(n); });
    }
}

void PlayRoomTouches::OnDestroy() {
    for (Subscription& s : _subscriptions) {
        if (PlayRoomTouchButton* button = s.button.Get()) {
            button->TouchedBegan.RemoveListener(s.began);
            button->TouchedEnded.RemoveListener(s.ended);
            button->TouchedCanceled.RemoveListener(s.canceled);
        }
        s = Subscription{};
    }
}

// The match is exact: the node name "FirstButton" gives a lane, the field name "firstButton" does
// not. Renaming a button's node therefore silences its lane.
std::optional<GameDetailKeyType> PlayRoomTouches::JudgingStr(const std::string& name) {
    if (name == "FirstButton") return GameDetailKeyType::First;
    if (name == "SecondButton") return GameDetailKeyType::Second;
    if (name == "ThirdButton") return GameDetailKeyType::Third;
    if (name == "ForthButton") return GameDetailKeyType::Forth;
    return std::nullopt;
}

TouchInfo* PlayRoomTouches::StatusFor(GameDetailKeyType lane) {
    switch (lane) {
    case GameDetailKeyType::First:
        return &firstButtonTouchingStatus;
    case GameDetailKeyType::Second:
        return &secondButtonTouchingStatus;
    case GameDetailKeyType::Third:
        return &thirdButtonTouchingStatus;
    case GameDetailKeyType::Forth:
        return &forthButtonTouchingStatus;
    }
    // Reached only by a value outside the four lanes. The callers pass what JudgingStr returned,
    // so they use the pointer without a check.
    return nullptr;
}

void PlayRoomTouches::OnReceivedTouchedBegan(const std::string& name) {
    Log::Debug(name + "OnReceivedTouchedBegan");
    const auto lane = JudgingStr(name);
    if (!lane) return;
    TouchInfo* status = StatusFor(*lane);
    // A second press event on a lane already Touching is dropped, so listeners get one report per
    // press.
    if (status->phase == TouchingPhase::Touching) return;
    status->phase = TouchingPhase::Touching;
    TouchStatusChangedHandler.Invoke(*status);
}

void PlayRoomTouches::OnReceivedTouchedEnded(const std::string& name) {
    Log::Debug(name + "OnReceivedTouchedEnded");
    Released(name);
}

void PlayRoomTouches::OnReceivedTouchedCanceled(const std::string& name) {
    Log::Debug(name + "OnReceivedTouchedCanceled");
    Released(name);
}

void PlayRoomTouches::Released(const std::string& name) {
    const auto lane = JudgingStr(name);
    if (!lane) return;
    TouchInfo* status = StatusFor(*lane);
    // A release that follows another release finds the lane Ended and reports nothing.
    if (status->phase == TouchingPhase::Ended) return;
    status->phase = TouchingPhase::Ended;
    TouchStatusChangedHandler.Invoke(*status);
}

} // namespace Korvo::Game
