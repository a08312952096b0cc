#pragma once
// Connects the ad layer's not-ready toast to the game's toasts: the text is looked up in the
// player's language and shown as a toast.
namespace Korvo::Game {

class AdToast {
public:
    static void Install();
};

} // namespace Korvo::Game
