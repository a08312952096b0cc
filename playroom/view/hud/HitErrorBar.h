#pragma once
// The hit-error bar under the key row: a centre line for perfect timing, the perfect and great
// windows as bands, and a tick for each of the last presses at its offset (early left, late
// right), coloured by its grade and fading with age. Its nodes are made once when it starts;
// a frame only moves and tints them, so a play allocates nothing for it.
#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "playroom/view/hud/HitErrorTrack.h"

namespace Korvo::Game::PlayRoom {

class HitErrorBar : public Quorlin::Platform::Component {
public:
    static constexpr float kWidth = 640.0f;
    static constexpr float kHeight = 44.0f;
    static constexpr float kTickWidth = 6.0f;

    // A judged press: offset from perfect (ms) and its grade, at playing time `atMs`.
    void AddPress(float offsetMs, InnerHitResult grade, float atMs) { _track.Add(offsetMs, grade, atMs); }
    // Forgets the presses (a restarted play).
    void Clear() { _track.Clear(); }
    const HitErrorTrack& Track() const { return _track; }

    // Moves and tints the ticks for playing time `nowMs`; Update calls it with the play's time.
    void Refresh(float nowMs);

    static Quorlin::Platform::Color GradeColor(InnerHitResult grade);

    // The tick showing the i-th newest press after Refresh (0 the newest).
    Quorlin::Platform::Image* TickFor(size_t i) const {
        return i < _ticks.size() ? _ticks[_ticks.size() - 1 - i] : nullptr;
    }

protected:
    void Start() override;
    void Update() override;

private:
    void Build();

    HitErrorTrack _track;
    std::array<Quorlin::Platform::Image*, HitErrorTrack::kCapacity> _ticks{};
    bool _built = false;
};

} // namespace Korvo::Game::PlayRoom
