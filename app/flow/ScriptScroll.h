#pragma once
// Where a script's `scroll PATH DY` goes: the scroll area on the node at PATH (or the first one
// below it, so a list's own node will do), stepped as the mouse wheel steps it.
#include <string>

namespace Quorlin::Platform {
class Node;
}

namespace Quorlin::App {

class ScriptScroll {
public:
    // Scrolls the node's scroll area by `dy` pixels (positive: the content moves up). False
    // with the reason ("no scroll area at PATH").
    static bool Scroll(Platform::Node& node, const std::string& path, double dy, std::string& error);
};

} // namespace Quorlin::App
