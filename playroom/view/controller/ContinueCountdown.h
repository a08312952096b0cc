#pragma once
// The 3-2-1 countdown that precedes every resume of a play: a digit node in the middle of the
// stage, a 1000 ms interval timer whose ticks the owner hands to the main thread, and the action
// run when the count reaches zero (starting the music). It holds no game state of its own: each
// step is told whether the game is still playing.
//
// Main thread only, apart from the timer's tick, which only posts the owner's step.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/IntervalTimer.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "platform/engine/Sprite.h"

namespace Korvo::Game {

class ContinueCountdown {
public:
    static constexpr double kIntervalMs = 1000.0;
    static constexpr int32_t kStartValue = 3;

    using SpritePtr = std::shared_ptr<const Quorlin::Platform::Sprite>;
    struct Digits {
        SpritePtr three, two, one;
    };

    // The number node (its child "SpriteImage" shows the digit) and the three digits; found once.
    void Bind(Quorlin::Platform::Node* numberNode, Digits digits);

    // (Re)starts the count at 3 and shows the 3. `tick` is the timer's main-thread handler; it
    // should end in Step().
    void Start(std::function<void()> finish, Quorlin::Platform::IntervalTimer::ElapsedHandler tick);
    // One second gone. While `playing` the next digit shows; at zero, or as soon as the game is no
    // longer playing, the timer stops and the number hides. The finish action runs only when the
    // count ran out with the game still playing: a countdown overtaken by a new pause must not
    // start the music under a paused game.
    void Step(bool playing);

    // Hides the number; the timer runs on.
    void Dismiss();
    // Stops the timer (the app went to the background); the next continue starts afresh.
    void StopTimer();
    // Drops the timer (the play room goes away).
    void Release();

    int32_t Value() const { return _value; }
    bool IsRunning() const { return _timer && _timer->IsRunning(); }

private:
    const SpritePtr& DigitFor(int32_t value) const;

    std::unique_ptr<Quorlin::Platform::IntervalTimer> _timer;
    int32_t _value = kStartValue;
    std::function<void()> _finish;
    Quorlin::Platform::NodeRef _number;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> _digit;
    Digits _digits;
};

} // namespace Korvo::Game
