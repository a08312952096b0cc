/*
 * Keeps the latest timed presses in a ring that overwrites its oldest entry once full, and turns
 * offsets and ages into the bar's positions and opacities.
 */
#include "playroom/view/hud/HitErrorTrack.h"

#include <algorithm>

namespace Korvo::Game::PlayRoom {

void HitErrorTrack::Add(float offsetMs, InnerHitResult grade, float atMs) {
    if (grade != InnerHitResult::Perfect && grade != InnerHitResult::Great && grade != InnerHitResult::Good) return;
    _ticks[_next] = {offsetMs, grade, atMs};
    _next = (_next + 1) % kCapacity;
    _count = std::min(_count + 1, kCapacity);
}

const HitErrorTick& HitErrorTrack::At(size_t i) const {
    // The newest press sits one slot behind _next. Adding kCapacity first keeps the unsigned
    // subtraction from wrapping: with _next 0 and i 0, (0 + 20 - 1 - 0) % 20 gives slot 19.
    return _ticks[(_next + kCapacity - 1 - i) % kCapacity];
}

float HitErrorTrack::Position(float offsetMs) {
    return std::clamp(offsetMs / kRangeMs, -1.0f, 1.0f);
}

float HitErrorTrack::Opacity(const HitErrorTick& tick, float nowMs) {
    const float age = nowMs - tick.atMs;
    if (age <= 0.0f) return 1.0f;
    return std::max(0.0f, 1.0f - age / kFadeMs);
}

} // namespace Korvo::Game::PlayRoom
