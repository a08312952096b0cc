/*
 * Drains the ring by elapsed frame time while its parent node is active, and fills it again once
 * that node is hidden. The refill is done in Update, so it needs this component to keep updating
 * while the panel is hidden.
 */
#include "playroom/view/hud/CountdownAperture.h"

#include "platform/core/Time.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"

namespace Korvo::Game::PlayRoom {

using namespace Quorlin::Platform;

void CountdownAperture::Load(const LayoutFields& f) {
    countDownImage = f.ComponentValue<Image>("countDownImage");
    countDownTime = f.Float("countDownTime", countDownTime);
}

void CountdownAperture::Start() {
    if (Image* ring = countDownImage.Get()) ring->SetFillAmount(1.0f);
}

void CountdownAperture::Update() {
    Image* ring = countDownImage.Get();
    if (!ring) return;
    Node* panel = ring->GetNode()->Parent();
    if (panel && panel->ActiveSelf()) {
        // A non-positive duration means the ring has no time at all.
        const float step = countDownTime > 0 ? Time::DeltaTime() / countDownTime : 1.0f;
        // With 10 seconds for a full ring, a frame of 0.02 seconds takes off 0.002.
        ring->SetFillAmount(ring->FillAmount() - step);
    } else if (ring->FillAmount() < 1.0f) {
        ring->SetFillAmount(1.0f);
    }
}

} // namespace Korvo::Game::PlayRoom
