#pragma once
// The offer made when the blood runs out: first a panel counting 9 down to 0 (one digit a second,
// a draining ring beside it), then an alert with the song's cover; each offers a rewarded video
// that refills the blood. This helper owns the panel's timer and the two panels' nodes; the play
// room controller decides when the offer opens and what a revive does to the play.
//
// Main thread only, apart from the timer's tick, which only posts the owner's step.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/IntervalTimer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

namespace Korvo::Game {

struct StageMetaModel;

namespace PlayRoom {
class PlayRoomReviveAlertContainer;
}

class ReviveOffer {
public:
    static constexpr double kIntervalMs = 1000.0;
    static constexpr int32_t kStartValue = 9;

    using SpritePtr = std::shared_ptr<const Quorlin::Platform::Sprite>;

    // The countdown panel (its digit at "Countdown/CountdownNum"), the alert and the digits
    // 0..9; found once.
    void Bind(Quorlin::Platform::Node* panel, Quorlin::Platform::Node* alert, std::vector<SpritePtr> digits);

    // Shows the panel at 9 and (re)starts its timer; `tick` is the timer's main-thread handler
    // and should end in Step(). The timer is made on the first offer and reused afterwards.
    void Open(Quorlin::Platform::IntervalTimer::ElapsedHandler tick);
    // One second gone on the panel: the next digit, or, one second after 0, the alert in its place.
    void Step(const StageMetaModel* stage);
    // Shows the alert with the stage's cover, title and difficulty.
    void ShowAlert(const StageMetaModel* stage);

    // Panel closed: the timer goes, the panel hides.
    void ClosePanel();
    // Alert closed.
    void CloseAlert();
    // The panel's video is about to play: the count holds (the timer is kept for the outcome).
    void HoldForVideo();
    // The video closed. Earned: both panels hide and true is returned (the caller revives).
    // Not earned from the panel: the panel gives way to the alert; from the alert: nothing.
    bool VideoClosed(bool rewarded, const StageMetaModel* stage);

    // Drops the timer (the play room goes away).
    void Release();

    int32_t Value() const { return _value; }
    bool HasTimer() const { return _timer != nullptr; }

private:
    void ForgetTimer();
    void ShowDigit(int32_t value);

    std::unique_ptr<Quorlin::Platform::IntervalTimer> _timer;
    int32_t _value = 3;
    Quorlin::Platform::NodeRef _panel, _alert;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> _digit;
    Quorlin::Platform::ComponentRef<PlayRoom::PlayRoomReviveAlertContainer> _alertView;
    std::vector<SpritePtr> _digits;
};

} // namespace Korvo::Game
