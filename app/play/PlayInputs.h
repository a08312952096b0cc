#pragma once
// The scripted finger events of a headless play, one a line: "<ms> down <lane>" or
// "<ms> up <lane>", ms a playing time (decimals allowed), lane 0-3. Blank lines and lines
// starting with "#" are skipped.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Play {

struct InputEvent {
    double ms = 0;
    bool down = true;
    int lane = 0;
};

// The events in file order, or none with "line N: reason" in `error`.
std::optional<std::vector<InputEvent>> ParsePlayInputs(std::string_view text, std::string& error);

} // namespace Quorlin::Play
