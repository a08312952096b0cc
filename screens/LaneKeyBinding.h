#pragma once
// Whether a lane may take the key the player pressed for it. The game keeps some keys for
// itself: the command keys (Return and the keypad's Enter start and resume a play, Space too,
// Escape pauses and closes, Tab moves between controls) and the window's own (F3 frame times,
// F11 fullscreen). A key already playing another lane would play two lanes at once, so it is
// refused too. Key names compare without regard to case ("d" is "D").
#include <array>
#include <string>
#include <string_view>

namespace Korvo::Game {

class LaneKeyBinding {
public:
    static constexpr int kLanes = 4;
    using Names = std::array<std::string, kLanes>;

    enum class Outcome { Bound, Unchanged, Reserved, Taken };
    struct Result {
        Outcome outcome;
        int otherLane = -1; // the lane holding the key, for Taken
    };

    static bool IsReserved(std::string_view keyName);
    // `names` are the lanes' keys now; `lane` is 0..3.
    static Result Check(const Names& names, int lane, std::string_view keyName);
    // Writes all four keys, so the stored set is one the window accepts as a whole, and saves.
    static void Store(const Names& names);
};

} // namespace Korvo::Game
