/*
 * Forwards sound requests to one process-wide player, a function-local static that is created on
 * first use.
 */
#include "screens/UISound.h"

namespace Korvo::Game {

namespace {
UISound::Player& CurrentPlayer() {
    static UISound::Player player;
    return player;
}
} // namespace

void UISound::SetPlayer(Player player) {
    CurrentPlayer() = std::move(player);
}

void UISound::Play(SoundType type) {
    if (auto& p = CurrentPlayer()) p(type);
}

} // namespace Korvo::Game
