/*
 * Show lets a null result from For decide visibility, so an unknown difficulty and a sprite that
 * was never set both hide the badge.
 */
#include "playroom/view/hud/DifficultyBadge.h"

#include "platform/engine/Node.h"

namespace Korvo::Game {

std::shared_ptr<const Quorlin::Platform::Sprite> DifficultySprites::For(int difficulty) const {
    switch (difficulty) {
    case 1:
        return easy;
    case 2:
        return normal;
    case 3:
        return hard;
    default:
        return nullptr;
    }
}

void DifficultySprites::Show(Quorlin::Platform::Image& badge, int difficulty) const {
    auto sprite = For(difficulty);
    badge.GetNode()->SetActive(sprite != nullptr);
    if (sprite) badge.SetSprite(std::move(sprite));
}

} // namespace Korvo::Game
