#pragma once
// Makes the modal dialogs of every screen from their templates: the plain dialog, the alert,
// the error dialog with a retry, the loading mask and the push view. One object for the whole
// run, kept across scene changes. Every dialog comes back hidden; the caller shows it.
//
// A dialog is a root of the scene active when it is made (so it is drawn over that scene and
// ends with it); BaseDialog::KeepAcrossScenes() lets it outlive the scene.
#include <exception>
#include <optional>
#include <string>

#include "services/Singletons.h"
#include "screens/BaseDialog.h"

namespace Quorlin::Platform {
class Node;
}

namespace Korvo::Game {

class DialogTool : public Korvo::Utility::SingletonMono<DialogTool> {
public:
    using Action = BaseDialog::Handler;

    // The stand-ins an error dialog's caller passes for "the usual title / confirm text".
    static constexpr const char* kDefaultTitle = "def_title";
    static constexpr const char* kDefaultDone = "def_done";

    // Prefab addresses of the templates.
    std::string baseDialogTemplate = "Prefabs/Dialogs/BaseDialog";
    std::string loadingDialogTemplate = "Prefabs/Dialogs/LoadingDialog";
    std::string pushViewTemplate = "Prefabs/PushView";

    // Null (with a log line) when a template cannot be built.
    BaseDialog* CreateDialog();
    BaseDialog* CreateAlertDialog(const std::string& title, const std::string& message,
                                  const std::optional<std::string>& done = std::nullopt, Action doneAction = {});
    BaseDialog* CreateErrorDialog(const std::exception_ptr& exception,
                                  const std::optional<std::string>& done = std::nullopt, Action doneAction = {},
                                  Action cancelAction = {});
    BaseDialog* CreateErrorDialog(const std::string& errorMessage, const std::string& title = kDefaultTitle,
                                  const std::string& done = kDefaultDone, Action doneAction = {},
                                  const std::optional<std::string>& cancel = std::nullopt, Action cancelAction = {},
                                  Action closeAction = {});
    LoadingDialog* CreateLoadingMaskDialog();
    // The push view's node, placed under the active scene's "Canvas" at its origin with scale 1
    // (a root when the scene has none); null when the template cannot be built.
    Quorlin::Platform::Node* CreatePushDialog();

    // The message an error dialog shows for a failure (see docs/dialogs.md).
    static std::string MessageFor(const std::exception_ptr& exception);

private:
    template <class T> T* Build(const std::string& templateName);
};

} // namespace Korvo::Game
