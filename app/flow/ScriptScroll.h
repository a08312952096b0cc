#pragma once
// Where a script's `scroll PATH DY` goes: the scroll area on the node at PATH. The engine has no
// scroll area yet, so no node carries one; connecting the scroll area means answering here.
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
