/*
 * Registers the dialog, tip, localization, loading and fade components under the names layouts
 * use, after letting the push view register itself.
 */
#include "screens/DialogComponents.h"

#include "platform/engine/Layout.h"
#include "screens/BaseDialog.h"
#include "screens/ErrorTip.h"
#include "screens/LoadingIndicator.h"
#include "screens/LocalizedImage.h"
#include "screens/LocalizedText.h"
#include "screens/UI_FadeInFadeOut.h"
#include "screens/push/PushView.h"

namespace Korvo::Game {

void RegisterDialogComponents() {
    using Quorlin::Platform::ComponentRegistry;
    // The push view's prefab is made by DialogTool too.
    PushView::Register();
    // The name registered last stands for the whole group: if it is there, so are the ones above
    // it. A new component belongs before it, or this test no longer proves the group complete.
    if (ComponentRegistry::IsRegistered("UI_FadeInFadeOut")) return;
    ComponentRegistry::Register<BaseDialog>("BaseDialog");
    ComponentRegistry::Register<LoadingDialog>("LoadingDialog");
    ComponentRegistry::Register<ErrorTip>("ErrorTip");
    ComponentRegistry::Register<LocalizedText>("LocalizedText");
    ComponentRegistry::Register<LocalizedImage>("LocalizedImage");
    ComponentRegistry::Register<LoadingIndicator>("LoadingIndicator");
    ComponentRegistry::Register<UI_FadeInFadeOut>("UI_FadeInFadeOut");
}

} // namespace Korvo::Game
