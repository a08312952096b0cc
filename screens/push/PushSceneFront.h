#pragma once
// The scene side of push messaging: handles the current open URL when it starts and whenever
// the app comes back to the front, and knows whether the game is in front (a push that arrives
// then opens its view at once, besides its desktop notification). One component for the whole
// run, kept across scene changes.
#include "services/Singletons.h"

namespace Korvo::Game {

class PushSceneFront : public Korvo::Utility::SingletonMono<PushSceneFront> {
public:
    // False while the app is paused (the window lost the focus or was minimised).
    static bool InFront();

protected:
    void Start() override;
    void OnApplicationPause(bool paused) override;
};

} // namespace Korvo::Game
