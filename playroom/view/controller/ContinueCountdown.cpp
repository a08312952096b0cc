/*
 * Counts down before a play resumes. Start replaces the timer, stores the finish action and shows
 * the 3; the owner's tick handler then leads to Step, which lowers the value and either swaps the
 * digit or ends the count.
 */
#include "playroom/view/controller/ContinueCountdown.h"

#include "content/music/SoundManager.h"

namespace Korvo::Game {

using Quorlin::Platform::Image;
using Quorlin::Platform::IntervalTimer;
using Quorlin::Platform::Node;

void ContinueCountdown::Bind(Node* numberNode, Digits digits) {
    _number = numberNode;
    Node* digit = numberNode != nullptr ? numberNode->FindPath("SpriteImage") : nullptr;
    _digit = digit != nullptr ? digit->GetComponent<Image>() : nullptr;
    _digits = std::move(digits);
}

void ContinueCountdown::Start(std::function<void()> finish, IntervalTimer::ElapsedHandler tick) {
    if (_timer && _timer->IsRunning()) _timer->Stop();
    _timer = std::make_unique<IntervalTimer>(kIntervalMs);
    _timer->SetElapsed(std::move(tick));
    _finish = std::move(finish);
    _value = kStartValue;
    _timer->Start();
    if (Image* digit = _digit.Get()) digit->SetSprite(_digits.three);
    if (Node* number = _number.Get()) number->SetActive(true);
    SoundManager::Play(SoundType::CountDown);
}

const ContinueCountdown::SpritePtr& ContinueCountdown::DigitFor(int32_t value) const {
    return value >= 3 ? _digits.three : value == 2 ? _digits.two : _digits.one;
}

void ContinueCountdown::Step(bool playing) {
    --_value;
    // Two steps from 3 show 2 and then 1. The third reaches 0 and falls through to the ending, as
    // does a step taken while not playing.
    if (playing && _value > 0) {
        if (Image* digit = _digit.Get()) digit->SetSprite(DigitFor(_value));
        return;
    }
    if (_timer) _timer->Stop();
    Dismiss();
    // Emptied before the call, so a finish action that starts a new count keeps the action it has
    // just stored.
    auto finish = std::move(_finish);
    _finish = nullptr;
    if (playing && finish) finish();
}

void ContinueCountdown::Dismiss() {
    if (Node* number = _number.Get()) number->SetActive(false);
}

void ContinueCountdown::StopTimer() {
    if (_timer && _timer->IsRunning()) _timer->Stop();
}

void ContinueCountdown::Release() {
    _timer.reset();
}

} // namespace Korvo::Game
