#pragma once
// The help texts of `quorlin` and of each of its commands (`quorlin COMMAND --help`).
#include <cstdio>
#include <string_view>

namespace Quorlin::App {

enum class HelpTopic { General, Play, Stages, Window, Flow, MyMusic, Replay };

// The topic of a command word ("play", "stages", "--window", "--start", ...); General for
// anything else.
HelpTopic HelpTopicFor(std::string_view command);

void PrintHelp(HelpTopic topic, std::FILE* out = stdout);

} // namespace Quorlin::App
