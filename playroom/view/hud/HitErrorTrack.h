#pragma once
// What the hit-error bar shows: the last presses' offsets from perfect, newest first, in a fixed
// ring so a play adds presses without allocating. Pure arithmetic on playing-time milliseconds;
// the bar component turns it into ticks.
#include <array>
#include <cstddef>

#include "playroom/rules/GameEnums.h"

namespace Korvo::Game::PlayRoom {

struct HitErrorTick {
    // Judged time minus the cell's time: negative early, positive late.
    float offsetMs = 0.0f;
    InnerHitResult grade = InnerHitResult::None;
    // Playing time of the press, for the fade.
    float atMs = 0.0f;
};

class HitErrorTrack {
public:
    static constexpr size_t kCapacity = 20;
    // A tick fades out over this much playing time after its press.
    static constexpr float kFadeMs = 4000.0f;
    // The bar's half width stands for the widest (good) window.
    static constexpr float kRangeMs = 230.0f;

    // Misses and untimed grades are not presses with an offset and are ignored.
    void Add(float offsetMs, InnerHitResult grade, float atMs);
    void Clear() { _count = 0; }
    size_t Count() const { return _count; }
    // 0 is the newest press; i < Count().
    const HitErrorTick& At(size_t i) const;

    // Where an offset sits on the bar: -1 (left end, early) .. 1 (right end, late), clamped.
    static float Position(float offsetMs);
    // A tick's opacity at `nowMs`: 1 at its press, falling linearly to 0 at kFadeMs; a tick from
    // the future (a restart moved the clock back) shows fully.
    static float Opacity(const HitErrorTick& tick, float nowMs);

private:
    std::array<HitErrorTick, kCapacity> _ticks{};
    size_t _next = 0;
    size_t _count = 0;
};

} // namespace Korvo::Game::PlayRoom
