#pragma once
// The large first row of the main list: the game's mark with three rings turning at their own
// speeds (degrees per second) behind it.
#include "platform/engine/Component.h"
#include "platform/engine/Node.h"

namespace Korvo::Game {

class CellViewMainHeader : public Quorlin::Platform::Component {
public:
    Quorlin::Platform::NodeRef smallRing;
    Quorlin::Platform::NodeRef bigRing;
    Quorlin::Platform::NodeRef potRing;
    float smallSpeed = 97.0f;
    float bigSpeed = 186.0f;
    float potSpeed = 250.0f;

    static void Register();
    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Update() override;
};

} // namespace Korvo::Game
