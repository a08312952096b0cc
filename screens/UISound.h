#pragma once
// The interface sound effects the dialogs and screens ask for. The app-wide sound player
// installs itself as the player at start-up; until it does (tests, tools), a request is a
// no-op, so the dialogs never depend on audio being up.
#include <functional>

#include "content/music/SoundType.h"

namespace Korvo::Game {

class UISound {
public:
    using Player = std::function<void(SoundType)>;
    static void SetPlayer(Player player);
    static void Play(SoundType type);
};

} // namespace Korvo::Game
