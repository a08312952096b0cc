/*
 * Moves the revive offer from the counting panel to the alert, driven by the owner's calls and the
 * timer's ticks. Bind comes first, then Open starts the count and each tick should reach Step. The
 * timer's existence doubles as state: while it is there the offer is in its panel stage, and each
 * way from the panel to the alert drops it first.
 */
#include "playroom/view/controller/ReviveOffer.h"

#include "content/records/StageMetaModel.h"
#include "playroom/view/hud/PlayRoomReviveAlertContainer.h"

namespace Korvo::Game {

using Quorlin::Platform::Image;
using Quorlin::Platform::IntervalTimer;
using Quorlin::Platform::Node;

void ReviveOffer::Bind(Node* panel, Node* alert, std::vector<SpritePtr> digits) {
    _panel = panel;
    _alert = alert;
    Node* digit = panel != nullptr ? panel->FindPath("Countdown/CountdownNum") : nullptr;
    _digit = digit != nullptr ? digit->GetComponent<Image>() : nullptr;
    _alertView = alert != nullptr ? alert->GetComponent<PlayRoom::PlayRoomReviveAlertContainer>() : nullptr;
    _digits = std::move(digits);
}

void ReviveOffer::ShowDigit(int32_t value) {
    Image* digit = _digit.Get();
    if (digit == nullptr) return;
    // A value outside the digits clears the image instead of reading past the vector.
    digit->SetSprite(value >= 0 && static_cast<size_t>(value) < _digits.size() ? _digits[static_cast<size_t>(value)]
                                                                               : nullptr);
}

void ReviveOffer::Open(IntervalTimer::ElapsedHandler tick) {
    if (Node* panel = _panel.Get()) panel->SetActive(true);
    // The handler is installed only when a timer is made. A timer left over from a rewarded video
    // is started again with its first handler, and the new `tick` is ignored.
    if (!_timer) {
        _timer = std::make_unique<IntervalTimer>(kIntervalMs);
        _timer->SetElapsed(std::move(tick));
    } else if (_timer->IsRunning()) {
        _timer->Stop();
    }
    _value = kStartValue;
    _timer->Start();
    ShowDigit(kStartValue);
    if (Node* panel = _panel.Get()) panel->SetActive(true);
}

// Counting from 9, the ninth tick shows 0 and the tenth takes the value to -1, which ends the
// panel.
void ReviveOffer::Step(const StageMetaModel* stage) {
    --_value;
    if (_value < 0) {
        // A tick that was already posted when the timer was dropped finds none here, so it cannot
        // bring up the alert.
        if (_timer) {
            ForgetTimer();
            if (Node* panel = _panel.Get()) {
                panel->SetActive(false);
                ShowAlert(stage);
            }
        }
        return;
    }
    // Past the last digit the layout gave, the digit keeps what it shows.
    if (static_cast<size_t>(_value) < _digits.size()) ShowDigit(_value);
}

void ReviveOffer::ShowAlert(const StageMetaModel* stage) {
    Node* alert = _alert.Get();
    if (alert == nullptr) return;
    if (auto* view = _alertView.Get())
        if (stage != nullptr) view->RefreshModel(*stage);
    alert->SetActive(true);
}

void ReviveOffer::ForgetTimer() {
    if (!_timer) return;
    _timer->Stop();
    _timer.reset();
}

void ReviveOffer::ClosePanel() {
    ForgetTimer();
    if (Node* panel = _panel.Get()) panel->SetActive(false);
}

void ReviveOffer::CloseAlert() {
    if (Node* alert = _alert.Get()) alert->SetActive(false);
}

void ReviveOffer::HoldForVideo() {
    if (!_timer) return;
    _timer->SetEnabled(false);
    _timer->Stop();
}

// A timer still present means the video came from the panel, since the alert is reached without
// one. A rewarded video leaves the held timer in place for the next Open.
bool ReviveOffer::VideoClosed(bool rewarded, const StageMetaModel* stage) {
    if (rewarded) {
        if (Node* panel = _panel.Get()) panel->SetActive(false);
        CloseAlert();
        return true;
    }
    if (_timer) {
        ForgetTimer();
        if (Node* panel = _panel.Get()) panel->SetActive(false);
        ShowAlert(stage);
    }
    return false;
}

void ReviveOffer::Release() {
    _timer.reset();
}

} // namespace Korvo::Game
