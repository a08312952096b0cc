#pragma once
// The interface sound effects the dialogs and screens ask for. The app-wide sound player
// installs itself as the player; until it does (tests, tools), a request is a no-op, so the
// dialogs never depend on audio being up.
#include <functional>

namespace Korvo::Game {

enum class SoundType { Back = 0, CountDown = 1, Next = 2, Play = 3 };

class UISound {
public:
    using Player = std::function<void(SoundType)>;
    static void SetPlayer(Player player);
    static void Play(SoundType type);
};

} // namespace Korvo::Game
