/*
 * Turns the header's three rings a little each frame, using nodes and speeds read from the layout.
 */
#include "screens/main/CellViewMainHeader.h"

#include <cmath>

#include "platform/core/Time.h"
#include "platform/engine/Layout.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void CellViewMainHeader::Register() {
    if (!P::ComponentRegistry::IsRegistered("CellViewMainHeader"))
        P::ComponentRegistry::Register<CellViewMainHeader>("CellViewMainHeader");
}

// A ring missing from the layout is left as it was, and each speed passes its current value as the
// fallback.
void CellViewMainHeader::Load(const P::LayoutFields& f) {
    if (f.Has("smallRing")) smallRing = f.NodeValue("smallRing");
    if (f.Has("bigRing")) bigRing = f.NodeValue("bigRing");
    if (f.Has("potRing")) potRing = f.NodeValue("potRing");
    smallSpeed = f.Float("smallSpeed", smallSpeed);
    bigSpeed = f.Float("bigSpeed", bigSpeed);
    potSpeed = f.Float("potSpeed", potSpeed);
}

void CellViewMainHeader::Update() {
    const float dt = P::Time::DeltaTime();
    const auto turn = [dt](const P::NodeRef& ring, float speed) {
        // Scaling by the frame time keeps the speed independent of the frame rate: 97 degrees per
        // second over 0.02 s turns 1.94 degrees. The fmod keeps the angle from growing without
        // bound.
        if (P::Node* n = ring.Get()) n->SetLocalRotation(std::fmod(n->LocalRotation() - dt * speed, 360.0f));
    };
    turn(smallRing, smallSpeed);
    turn(bigRing, bigSpeed);
    turn(potRing, potSpeed);
}

} // namespace Korvo::Game
