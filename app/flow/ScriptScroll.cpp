#include "app/flow/ScriptScroll.h"

namespace Quorlin::App {

bool ScriptScroll::Scroll(Platform::Node& node, const std::string& path, double dy, std::string& error) {
    (void)node;
    (void)dy;
    error = "no scroll area at " + path;
    return false;
}

} // namespace Quorlin::App
