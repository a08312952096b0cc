#pragma once
// Reads a beatmap text. The text comes from outside (a download, a file), so it is never
// trusted: anything that is not a well-formed beatmap within BeatmapLimits gives no beatmap and
// a log line, never a crash or an unbounded allocation.
#include <optional>
#include <string>
#include <string_view>

#include "playroom/rules/BeatmapModel.h"

namespace Korvo::Game {

class StageJsonParser {
public:
    // The beatmap with its actions numbered (NumberActions), or none; the reason is logged.
    static std::optional<BeatmapModel> ParseFromJsonString(std::string_view jsonStr);

    // Reads the record only (actions not numbered); on failure gives none and the reason in
    // `error` when given. For readers that number the actions themselves.
    static std::optional<BeatmapModel> Read(std::string_view jsonStr, std::string* error = nullptr);
};

} // namespace Korvo::Game
