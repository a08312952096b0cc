/*
 * Answers alpha, raycast and interaction questions by walking from a node up through its parents
 * on each call. Nothing is cached, so a changed group or a moved node counts at the next query.
 */
#include "platform/engine/CanvasGroup.h"

#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"

namespace Quorlin::Platform {

float CanvasGroup::GroupAlpha(const Node* node) {
    float a = 1;
    for (const Node* n = node; n; n = n->Parent()) {
        for (size_t i = 0; i < n->ComponentCount(); ++i) {
            // Two groups of 0.5, one on the node and one on its parent, give 0.25; no groups, or a
            // null node, give 1.
            if (auto* g = dynamic_cast<const CanvasGroup*>(n->ComponentAt(i)); g && g->Enabled()) a *= g->_alpha;
        }
    }
    return a;
}

bool CanvasGroup::RaycastsAllowed(const Node* node) {
    for (const Node* n = node; n; n = n->Parent()) {
        for (size_t i = 0; i < n->ComponentCount(); ++i) {
            // One enabled group that refuses is enough; a group further up cannot allow it again.
            if (auto* g = dynamic_cast<const CanvasGroup*>(n->ComponentAt(i)); g && g->Enabled() && !g->_blocksRaycasts)
                return false;
        }
    }
    return true;
}

bool CanvasGroup::InteractionAllowed(const Node* node) {
    for (const Node* n = node; n; n = n->Parent()) {
        for (size_t i = 0; i < n->ComponentCount(); ++i) {
            if (auto* g = dynamic_cast<const CanvasGroup*>(n->ComponentAt(i)); g && g->Enabled() && !g->_interactable)
                return false;
        }
    }
    return true;
}

void CanvasGroup::Load(const LayoutFields& f) {
    _alpha = f.Float("alpha", _alpha);
    _blocksRaycasts = f.Bool("blocksRaycasts", _blocksRaycasts);
    _interactable = f.Bool("interactable", _interactable);
}

} // namespace Quorlin::Platform
