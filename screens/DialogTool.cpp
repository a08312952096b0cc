/*
 * Builds dialogs by instantiating a template, fetching its dialog component and wiring texts and
 * handlers before handing it back inactive. The alert and error makers both start from
 * CreateDialog, which goes through Build, and pass on its null. The exception form of
 * CreateErrorDialog turns the failure into text with MessageFor and then delegates to the string
 * form. MessageFor classifies through FailureDescriptions, so its wording depends on the
 * translators registered by then.
 */
#include "screens/DialogTool.h"

#include "platform/core/Log.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "screens/DialogComponents.h"
#include "screens/FailureDescription.h"
#include "screens/I18N.h"
#include "screens/UISound.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

// Registration comes first because the loader has to know the component names before it reads a
// template. A node without a T is destroyed at once, so a wrong template leaves nothing behind in
// the scene.
template <class T> T* DialogTool::Build(const std::string& templateName) {
    RegisterDialogComponents();
    P::Node* node = P::Instantiate(templateName, nullptr);
    if (!node) return nullptr;
    T* dialog = node->GetComponent<T>();
    if (!dialog) {
        P::Log::Error("DialogTool >> template " + templateName + " has no dialog component");
        P::Node::DestroyImmediate(node);
        return nullptr;
    }
    // Hidden before it is returned, so texts and handlers can be set before the dialog is shown.
    node->SetActive(false);
    return dialog;
}

BaseDialog* DialogTool::CreateDialog() {
    return Build<BaseDialog>(baseDialogTemplate);
}

LoadingDialog* DialogTool::CreateLoadingMaskDialog() {
    return Build<LoadingDialog>(loadingDialogTemplate);
}

BaseDialog* DialogTool::CreateAlertDialog(const std::string& title, const std::string& message,
                                          const std::optional<std::string>& done, Action doneAction) {
    BaseDialog* dialog = CreateDialog();
    if (!dialog) return nullptr;
    dialog->SetTitle(title);
    dialog->SetMessage(message);
    dialog->SetDoneText(done ? *done : I18N::Text("ok"));
    dialog->SetCancelButtonVisible(false);
    // A caller's action replaces the default handler, which is the one that dismisses, so closing
    // the alert is then up to that action.
    if (doneAction)
        dialog->SetDoneHandler(std::move(doneAction));
    else
        dialog->SetDoneHandler([](BaseDialog* d) { d->Dismiss(); });
    return dialog;
}

BaseDialog* DialogTool::CreateErrorDialog(const std::string& errorMessage, const std::string& title,
                                          const std::string& done, Action doneAction,
                                          const std::optional<std::string>& cancel, Action cancelAction,
                                          Action closeAction) {
    BaseDialog* dialog = CreateDialog();
    if (!dialog) return nullptr;
    // Compared by content, not by address: any title equal to "def_title" becomes the localized
    // "tips", while an empty title is passed on as it is.
    dialog->SetTitle(title == kDefaultTitle ? I18N::Text("tips") : title);
    dialog->SetMessage(errorMessage);
    dialog->SetDoneText(done == kDefaultDone ? I18N::Text("retry") : done);
    // Confirm never closes the dialog by itself: a retry keeps it up until the caller decides.
    dialog->SetDoneHandler([doneAction = std::move(doneAction)](BaseDialog* d) {
        UISound::Play(SoundType::Next);
        if (doneAction) doneAction(d);
    });
    // Either a cancel text or a cancel action brings up the button. An action alone gets the
    // localized "cancel" as its label. The handler set here does not dismiss, so the action
    // decides whether the dialog goes away.
    if (cancel || cancelAction) {
        dialog->SetCancelText(cancel ? *cancel : I18N::Text("cancel"));
        dialog->SetCancelButtonVisible(true);
        dialog->SetCancelHandler([cancelAction = std::move(cancelAction)](BaseDialog* d) {
            UISound::Play(SoundType::Back);
            if (cancelAction) cancelAction(d);
        });
    } else {
        dialog->SetCancelButtonVisible(false);
    }
    dialog->SetCloseHandler([closeAction = std::move(closeAction)](BaseDialog* d) {
        UISound::Play(SoundType::Back);
        // The close action may dismiss or destroy the dialog, so `d` must not be touched after it.
        // The reference is asked again, and only a dialog that still exists, is enabled and is not
        // yet dismissed gets dismissed here.
        P::ComponentRef<BaseDialog> alive(d);
        if (closeAction) closeAction(d);
        if (BaseDialog* still = alive.Get(); still && still->Enabled() && !still->IsDismissed()) still->Dismiss();
    });
    return dialog;
}

BaseDialog* DialogTool::CreateErrorDialog(const std::exception_ptr& exception, const std::optional<std::string>& done,
                                          Action doneAction, Action cancelAction) {
    // No cancel text is passed, so cancelAction alone decides whether the cancel button is
    // visible.
    return CreateErrorDialog(MessageFor(exception), kDefaultTitle, done ? *done : kDefaultDone, std::move(doneAction),
                             std::nullopt, std::move(cancelAction));
}

std::string DialogTool::MessageFor(const std::exception_ptr& exception) {
    using Kind = FailureDescription::Kind;
    if (!exception) return I18N::Text("loading_fail_retry_later") + " error:";
    std::exception_ptr current = exception;
    // Aggregates of aggregates unwrap to their first inner failure; the depth bound keeps a
    // pathological chain from looping.
    for (int depth = 0; depth < 32; ++depth) {
        // Each pass describes one level. An aggregate holding an aggregate holding an HTTP 503
        // takes three passes and ends as the retry text followed by " code:503".
        const FailureDescription d = FailureDescriptions::Describe(current);
        switch (d.kind) {
        case Kind::WebRequest:
            // Transport error text is tested before the status, so a failure carrying both reads
            // as "no_network". A status of 200 gets the plain retry text, since it would say
            // nothing as an error code.
            if (!d.errorText.empty()) return I18N::Text("no_network");
            if (d.status == 200) return I18N::Text("loading_fail_retry_later");
            return I18N::Text("loading_fail_retry_later") + " code:" + std::to_string(d.status);
        case Kind::Timeout:
        case Kind::Cancellation:
            return I18N::Text("loading_fail_retry_later");
        case Kind::Aggregate:
            if (d.inner.empty() || !d.inner.front()) return "Unkonwn AggregateException";
            current = d.inner.front();
            continue;
        case Kind::Other:
            return I18N::Text("loading_fail_retry_later") + " error:" + d.message;
        }
    }
    // Reached when 32 levels in a row were all aggregates.
    return "Unkonwn AggregateException";
}

P::Node* DialogTool::CreatePushDialog() {
    RegisterDialogComponents();
    P::Scene* scene = P::SceneManager::Instance().ActiveScene();
    // Without an active scene or a "Canvas" the parent stays null and the node is made without
    // one.
    P::Node* canvas = scene ? scene->FindPath("Canvas") : nullptr;
    P::Node* node = P::Instantiate(pushViewTemplate, canvas);
    if (!node) return nullptr;
    // Overrides whatever offset and scale the template brought along.
    node->SetLocalPosition({0, 0, 0});
    node->SetLocalScale({1, 1, 1});
    return node;
}

} // namespace Korvo::Game
