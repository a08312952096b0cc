/*
 * Moves a scroll area vertically by a script's distance, with the horizontal part held at zero.
 */
#include "app/flow/ScriptScroll.h"

#include "platform/engine/Node.h"
#include "platform/engine/ScrollArea.h"

namespace Quorlin::App {

bool ScriptScroll::Scroll(Platform::Node& node, const std::string& path, double dy, std::string& error) {
    auto* area = node.GetComponent<Platform::ScrollArea>();
    if (area == nullptr) area = node.GetComponentInChildren<Platform::ScrollArea>();
    if (area == nullptr) {
        error = "no scroll area at " + path;
        return false;
    }
    // True means an area was found and asked to scroll, not that its content moved.
    area->ScrollBy({0.0f, static_cast<float>(dy)});
    return true;
}

} // namespace Quorlin::App
