/*
 * Builds a toast from its prefab and hands the text, duration and finish handler to its ErrorTip.
 */
#include "screens/ToastManager.h"

#include "platform/core/Log.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "screens/DialogComponents.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

ErrorTip* ToastManager::Show(const std::string& text, std::optional<float> manualDuration,
                             std::function<void()> finishedHandler) {
    // The dialog components are registered before the prefab that uses them is built.
    RegisterDialogComponents();
    P::Node* node = P::Instantiate(toastTemplate, nullptr);
    if (!node) return nullptr;
    ErrorTip* tip = node->GetComponent<ErrorTip>();
    if (!tip) {
        P::Log::Error("ToastManager >> template " + toastTemplate + " has no ErrorTip");
        // The node already exists here; left in place it would stay on screen with nobody filling
        // it.
        P::Node::DestroyImmediate(node);
        return nullptr;
    }
    tip->Refresh(text, manualDuration, std::move(finishedHandler));
    return tip;
}

} // namespace Korvo::Game
