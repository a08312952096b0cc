#pragma once
// What the main list and the result screen do once a song may be played: a song with one
// difficulty starts it, a song with several opens the difficulty chooser, a song with none says
// so. And what a confirmed unlock changes on the song. Both screens send their own events around
// these; the flow itself is one.
#include <functional>
#include <memory>

#include "screens/SongsManager.h"

namespace Korvo::Game {

class SongPlayChoice {
public:
    using PlayStage = std::function<void(const std::shared_ptr<StageModel>&)>;

    // Hands `play` the song's only stage, or opens the chooser (with the sound Next) whose choice
    // goes to `play`. A song without a difficulty, or a chooser that cannot be built, shows a
    // toast instead.
    static void Offer(const AudioModelRef& song, const PlayStage& play);

    // The server confirmed the unlock: the song is free from now on. In memory only; the next
    // catalogue load brings the server's own record of it.
    static void MarkUnlocked(AudioModel& song);
};

} // namespace Korvo::Game
