#pragma once
// What no real play can do. A replay that fails these is refused before it is played: more
// fingers down at once than a hand of ten, events out of frame order, a finger lifted or moved
// that is not down (or put down twice), events after the recorded play's last frame or past the
// end of the song, positions off the screen.
#include <optional>
#include <string>

#include "playroom/replay/Replay.h"

namespace Korvo::Replay {

class ReplayChecks {
public:
    static constexpr int kMaxFingers = 10;

    // The reason the replay is impossible, or none. `songMs` is the length of the song the
    // replay is played on (its last note's end, or the music's length).
    static std::optional<std::string> FindImpossible(const Replay& replay, double songMs);
};

} // namespace Korvo::Replay
