#pragma once
// Fades and gates a whole subtree: its alpha multiplies the alpha of every graphic below, and
// with blocksRaycasts off (or interactable off) fingers pass through to what lies beneath.
#include "platform/engine/Component.h"

namespace Quorlin::Platform {

class Node;

class CanvasGroup : public Component {
public:
    float Alpha() const { return _alpha; }
    void SetAlpha(float a) { _alpha = a; }
    bool BlocksRaycasts() const { return _blocksRaycasts; }
    void SetBlocksRaycasts(bool on) { _blocksRaycasts = on; }
    bool Interactable() const { return _interactable; }
    void SetInteractable(bool on) { _interactable = on; }

    // Product of the alphas of the enabled groups on `node` and above.
    static float GroupAlpha(const Node* node);
    // False when an enabled group on `node` or above blocks raycasts off.
    static bool RaycastsAllowed(const Node* node);
    static bool InteractionAllowed(const Node* node);

    void Load(const LayoutFields& f) override;

private:
    float _alpha = 1;
    bool _blocksRaycasts = true;
    bool _interactable = true;
};

} // namespace Quorlin::Platform
