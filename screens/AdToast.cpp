/*
 * Fills the ad layer's toast hook: a text key is translated, logged and shown, or only logged
 * while there is no toast manager.
 */
#include "screens/AdToast.h"

#include "ads/ADHelper.h"
#include "platform/core/Log.h"
#include "screens/I18N.h"
#include "screens/ToastManager.h"

namespace Korvo::Game {

void AdToast::Install() {
    Korvo::Ads::ADHelper::ShowToast = [](const std::string& key) {
        const std::string text = I18N::Text(key);
        Quorlin::Platform::Log::Tagged("ADHelper", "toast: " + text);
        if (auto* toasts = ToastManager::Instance()) toasts->Show(text);
    };
}

} // namespace Korvo::Game
