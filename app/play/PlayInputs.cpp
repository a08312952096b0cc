/*
 * Reads a finger script line by line, splitting each line into words and checking them in turn.
 * The first bad line ends the parse and discards the events before it, so a caller gets the whole
 * script or none of it. Times need not ascend.
 */
#include "app/play/PlayInputs.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace Quorlin::Play {
namespace {

// The words are views into the caller's text, so they are valid only as long as it is.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

} // namespace

std::optional<std::vector<InputEvent>> ParsePlayInputs(std::string_view text, std::string& error) {
    std::vector<InputEvent> events;
    size_t lineNo = 0;
    size_t pos = 0;
    // Empty text passes through once as a blank line and gives an empty list, not an error.
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Drops the carriage return of CRLF files, which would otherwise stick to the lane and
        // fail its length check.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const auto words = Words(line);
        // An indented "#" also starts a comment, but one after an event adds words and fails the
        // count below.
        if (words.empty() || words[0].front() == '#') {
            if (end == text.size()) break;
            continue;
        }
        auto fail = [&](const std::string& reason) {
            error = "line " + std::to_string(lineNo) + ": " + reason;
            return std::nullopt;
        };
        if (words.size() != 3) return fail("expected '<ms> down|up <lane>'");
        InputEvent e;
        const auto [p, ec] = std::from_chars(words[0].data(), words[0].data() + words[0].size(), e.ms);
        // The number must use up the whole word, so "12ms" is refused, as are "inf" and "nan",
        // which from_chars accepts.
        if (ec != std::errc() || p != words[0].data() + words[0].size() || !std::isfinite(e.ms))
            return fail("'" + std::string(words[0]) + "' is not a time in ms");
        if (words[1] == "down") e.down = true;
        else if (words[1] == "up") e.down = false;
        else return fail("'" + std::string(words[1]) + "' is neither down nor up");
        if (words[2].size() != 1 || words[2][0] < '0' || words[2][0] > '3')
            return fail("lane '" + std::string(words[2]) + "' is not 0, 1, 2 or 3");
        e.lane = words[2][0] - '0';
        events.push_back(e);
        if (end == text.size()) break;
    }
    return events;
}

} // namespace Quorlin::Play
