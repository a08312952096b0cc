#pragma once
// A stage's difficulty badge (easy, normal, hard), shared by the panels that show one: the
// sprite of difficulty 1…3, and the badge hidden for any other value rather than showing a
// wrong one.
#include <memory>

#include "platform/engine/Graphic.h"

namespace Korvo::Game {

struct DifficultySprites {
    std::shared_ptr<const Quorlin::Platform::Sprite> easy, normal, hard;

    // The sprite of `difficulty`, null for a value other than 1…3 (or a sprite not set).
    std::shared_ptr<const Quorlin::Platform::Sprite> For(int difficulty) const;
    // Shows `badge` with the sprite of `difficulty`, or hides it when there is none.
    void Show(Quorlin::Platform::Image& badge, int difficulty) const;
};

} // namespace Korvo::Game
