/*
 * Draws recent presses as coloured ticks on a bar whose centre stands for no timing error. Build
 * creates the strips once, back to front, and Refresh then places, colours and fades a fixed set
 * of tick images from the entries of _track. Update calls Refresh each frame with the playing
 * time, so the fading follows the music clock.
 */
#include "playroom/view/hud/HitErrorBar.h"

#include <string>

#include "platform/engine/Node.h"
#include "playroom/rules/GameDetailConstant.h"
#include "playroom/rules/PlayRoomContext.h"

namespace Korvo::Game::PlayRoom {

using namespace Quorlin::Platform;

namespace {
Image* MakeStrip(Node* parent, const char* name, float x, float width, float height, Color color) {
    Node* n = Node::Create(name, parent);
    n->SetLocalPosition({x, 0.0f, 0.0f});
    n->SetSize({width, height});
    auto* image = n->AddComponent<Image>();
    image->SetColor(color);
    image->SetRaycastTarget(false);
    return image;
}

// The window reaches equally far to both sides of the centre, hence the factor 2. A delta of half
// kRangeMs gives a strip half as wide as the bar, on the same scale as the ticks.
float WindowWidth(InnerHitResult grade) {
    return 2.0f * static_cast<float>(GameDetailConstant::HitAfterDelta(grade)) / HitErrorTrack::kRangeMs *
           (HitErrorBar::kWidth / 2.0f);
}
} // namespace

Color HitErrorBar::GradeColor(InnerHitResult grade) {
    switch (grade) {
    case InnerHitResult::Perfect:
        return {1.0f, 0.83f, 0.29f, 1.0f};
    case InnerHitResult::Great:
        return {0.36f, 0.80f, 1.0f, 1.0f};
    case InnerHitResult::Good:
        return {0.49f, 0.89f, 0.45f, 1.0f};
    default:
        return {0.6f, 0.6f, 0.6f, 1.0f};
    }
}

void HitErrorBar::Build() {
    if (_built) return;
    Node* node = GetNode();
    if (node == nullptr) return;
    // Set only once a node is there, so a call made without one can be repeated later; after that
    // the strips are never created twice.
    _built = true;
    if (node->Size().x <= 0.0f) node->SetSize({kWidth, kHeight});
    const float bandHeight = kHeight * 0.36f;
    MakeStrip(node, "Track", 0.0f, kWidth, bandHeight, {0.05f, 0.06f, 0.12f, 0.72f});
    MakeStrip(node, "GreatWindow", 0.0f, WindowWidth(InnerHitResult::Great), bandHeight, {0.36f, 0.80f, 1.0f, 0.22f});
    MakeStrip(node, "PerfectWindow", 0.0f, WindowWidth(InnerHitResult::Perfect), bandHeight,
              {1.0f, 0.83f, 0.29f, 0.30f});
    // Ticks start fully transparent and stay so until Refresh finds an entry for them.
    for (size_t i = 0; i < _ticks.size(); ++i) {
        const std::string name = "Tick" + std::to_string(i);
        _ticks[i] = MakeStrip(node, name.c_str(), 0.0f, kTickWidth, kHeight * 0.8f, {1, 1, 1, 0});
    }
    // Drawn last, so the centre stays visible over the ticks.
    MakeStrip(node, "Centre", 0.0f, 3.0f, kHeight, {1.0f, 1.0f, 1.0f, 0.95f});
}

void HitErrorBar::Start() {
    Build();
}

void HitErrorBar::Update() {
    Refresh(PlayRoomContext::PlayingTime());
}

// Builds first, so it also works when called before Start.
void HitErrorBar::Refresh(float nowMs) {
    Build();
    // The newest press takes the last tick, so it draws over the older, fading ones.
    for (size_t i = 0; i < _ticks.size(); ++i) {
        Image* tick = TickFor(i);
        if (tick == nullptr) continue;
        // Image i shows entry i, and images beyond the number of entries are hidden through their
        // alpha.
        if (i >= _track.Count()) {
            tick->SetAlpha(0.0f);
            continue;
        }
        const HitErrorTick& t = _track.At(i);
        Color c = GradeColor(t.grade);
        c.a = HitErrorTrack::Opacity(t, nowMs);
        tick->SetColor(c);
        // Position is scaled by half the bar's width: 0.5 lands a quarter of the width away from
        // the centre.
        if (Node* n = tick->GetNode())
            n->SetLocalPosition({HitErrorTrack::Position(t.offsetMs) * (kWidth / 2.0f), 0.0f, 0.0f});
    }
}

} // namespace Korvo::Game::PlayRoom
