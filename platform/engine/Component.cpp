/*
 * Tracks which lifecycle hooks a component has received, so that Refresh delivers just those its
 * current state calls for.
 */
#include "platform/engine/Component.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"

namespace Quorlin::Platform {

Component::~Component() { Engine::ComponentGone(this); }

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) return;
    _enabled = enabled;
    if (_node && !_destroyed) Refresh(_node->ActiveInHierarchy());
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && !_destroyed && _node && _node->ActiveInHierarchy();
}

void Component::Refresh(bool nodeActive) {
    if (_destroyed || _pendingBatch) return;
    if (nodeActive && !_awoken) {
        _awoken = true;
        Awake();
        // Awake may have destroyed the component or deactivated its node, which makes nodeActive
        // stale.
        if (_destroyed || !_node || !_node->ActiveInHierarchy()) return;
    }
    const bool shouldLive = nodeActive && _enabled;
    if (shouldLive && !_live) {
        // Set before the hook, so disabling itself inside OnEnable still brings a matching
        // OnDisable.
        _live = true;
        OnEnable();
    } else if (!shouldLive && _live) {
        _live = false;
        OnDisable();
    }
}

} // namespace Quorlin::Platform
