/*
 * Runs a dialog from its layout fields to its destruction. Load resolves labels and buttons, Awake
 * attaches the click listeners, and each click ends in Clicked, which runs the button's handler or
 * the close default. The command keys are held only while the node is enabled. _dismissed is set
 * once and not reset; after that, clicks and calls to Show or Dismiss do nothing.
 */
#include "screens/BaseDialog.h"

#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void BaseDialog::Load(const P::LayoutFields& f) {
    titleLabel = f.ComponentValue<P::Text>("titleLabel");
    messageLabel = f.ComponentValue<P::Text>("messageLabel");
    doneLabel = f.ComponentValue<P::Text>("doneLabel");
    cancelLabel = f.ComponentValue<P::Text>("cancelLabel");
    doneButton = f.ComponentValue<P::Button>("doneButton");
    cancelButton = f.ComponentValue<P::Button>("cancelButton");
    closeButton = f.ComponentValue<P::Button>("closeButton");
}

void BaseDialog::Awake() {
    // The listener passes the handler slot by reference, so a click runs whatever handler is set
    // at that moment, even one set after Awake.
    if (auto* b = doneButton.Get()) _doneListener = b->OnClick().AddListener([this] { Clicked(_doneHandler, false); });
    if (auto* b = cancelButton.Get())
        _cancelListener = b->OnClick().AddListener([this] { Clicked(_cancelHandler, false); });
    if (auto* b = closeButton.Get())
        _closeListener = b->OnClick().AddListener([this] { Clicked(_closeHandler, true); });
}

void BaseDialog::OnEnable() {
    // A dismissed dialog does not take the keys again if its node is enabled once more.
    if (!_dismissed) _keys.Open([this](P::Key key) { return KeyPressed(key); });
}

void BaseDialog::OnDisable() {
    _keys.Close();
}

bool BaseDialog::KeyPressed(P::Key key) {
    switch (key) {
    case P::Key::Enter:
        DialogKeys::Press(doneButton.Get());
        return true;
    case P::Key::Escape:
        if (!DialogKeys::Press(cancelButton.Get())) DialogKeys::Press(closeButton.Get());
        return true;
    default:
        return false;
    }
}

void BaseDialog::OnDestroy() {
    _keys.Close();
    // The listeners capture this dialog, so they must not stay on a button that outlives it.
    if (auto* b = doneButton.Get()) b->OnClick().RemoveListener(_doneListener);
    if (auto* b = cancelButton.Get()) b->OnClick().RemoveListener(_cancelListener);
    if (auto* b = closeButton.Get()) b->OnClick().RemoveListener(_closeListener);
}

void BaseDialog::Clicked(Handler& handler, bool isClose) {
    if (_dismissed) return; // a second tap in the frame the dialog goes away
    if (handler) {
        // The handler may replace itself or dismiss the dialog; call a copy.
        Handler h = handler;
        h(this);
    } else if (isClose) {
        // Only a close button without a handler dismisses by itself; a handler has to call Dismiss
        // if the dialog should go away.
        Dismiss();
    }
}

void BaseDialog::Show() {
    if (_dismissed) return;
    GetNode()->SetActive(true);
}
void BaseDialog::ShowWithOKSE() {
    Show();
}
void BaseDialog::ShowWithSE(std::string_view) {
    Show();
}

void BaseDialog::Dismiss() {
    if (_dismissed) return;
    // Set before the node is touched, so a call that comes back into the dialog during
    // deactivation finds it already dismissed.
    _dismissed = true;
    GetNode()->SetActive(false);
    P::Node::Destroy(GetNode());
}
void BaseDialog::DismissWithCancelSE() {
    Dismiss();
}
void BaseDialog::DismissWithOKSE() {
    Dismiss();
}
void BaseDialog::DismissWithSE(std::string_view) {
    Dismiss();
}

void BaseDialog::SetTitle(const std::string& text) {
    if (auto* t = titleLabel.Get()) t->SetText(text);
}
void BaseDialog::SetMessage(const std::string& text) {
    if (auto* t = messageLabel.Get()) t->SetText(text);
}
void BaseDialog::SetDoneText(const std::string& text) {
    if (auto* t = doneLabel.Get()) t->SetText(text);
}
void BaseDialog::SetCancelText(const std::string& text) {
    if (auto* t = cancelLabel.Get()) t->SetText(text);
}
void BaseDialog::SetCancelButtonVisible(bool visible) {
    if (auto* b = cancelButton.Get()) b->GetNode()->SetActive(visible);
}

bool BaseDialog::IsShown() const {
    // Needs the parents active too: a dialog under an inactive parent is not shown, even after
    // Show.
    return !_dismissed && GetNode()->ActiveInHierarchy();
}
bool BaseDialog::IsDismissed() const {
    // The second test covers a node that was destroyed without going through Dismiss.
    return _dismissed || GetNode()->IsDestroyPending();
}

void BaseDialog::KeepAcrossScenes() {
    P::SceneManager::Instance().DontDestroyOnLoad(GetNode());
}

} // namespace Korvo::Game
