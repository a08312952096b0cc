#pragma once
// The ring that empties while the revive countdown runs. It drains while the panel holding the
// ring is shown and refills as soon as the panel is hidden, so every offer starts full.
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"

namespace Korvo::Game::PlayRoom {

class CountdownAperture : public Quorlin::Platform::Component {
public:
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Image> countDownImage;
    float countDownTime = 10.0f; // seconds for a full ring to empty

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Start() override;
    void Update() override;
};

} // namespace Korvo::Game::PlayRoom
