#pragma once
// A modal dialog: a title, a message and up to three buttons (confirm, cancel, close) over a
// dimmed screen. It starts hidden; Show makes it visible; Dismiss hides and destroys it.
//
// Each button has one handler slot (a new handler replaces the old one). Without a handler the
// confirm and cancel buttons do nothing and the close button dismisses the dialog.
//
// While it is shown the dialog takes the command keys first (it is modal): Enter presses the
// confirm button, Escape the cancel button, or the close button when there is no cancel; both
// are consumed even when the button they stand for is hidden, so nothing under the dialog (the
// play room's pause) sees them.
//
// A dialog lives in the scene that was active when it was made and ends with it, unless
// KeepAcrossScenes() was called (a failure shown while the scene changes underneath).
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Button.h"
#include "platform/engine/Component.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/KeyInput.h"
#include "screens/DialogKeys.h"

namespace Korvo::Game {

class BaseDialog : public Quorlin::Platform::Component {
public:
    using Handler = std::function<void(BaseDialog*)>;

    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> titleLabel;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> messageLabel;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> doneLabel;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Text> cancelLabel;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> doneButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> cancelButton;
    Quorlin::Platform::ComponentRef<Quorlin::Platform::Button> closeButton;

    // The sound names ("SE_OK", "SE_Cancel") are accepted for the callers' sake; the buttons'
    // own sounds are played by the handlers DialogTool installs.
    virtual void Show();
    virtual void ShowWithOKSE();
    virtual void ShowWithSE(std::string_view seName);
    virtual void Dismiss();
    virtual void DismissWithCancelSE();
    virtual void DismissWithOKSE();
    virtual void DismissWithSE(std::string_view seName);

    void SetTitle(const std::string& text);
    void SetMessage(const std::string& text);
    void SetDoneText(const std::string& text);
    void SetCancelText(const std::string& text);
    void SetDoneHandler(Handler h) { _doneHandler = std::move(h); }
    void SetCancelHandler(Handler h) { _cancelHandler = std::move(h); }
    void SetCloseHandler(Handler h) { _closeHandler = std::move(h); }
    void SetCancelButtonVisible(bool visible);

    bool IsShown() const;
    // Dismissed (its node is going away) or already gone.
    bool IsDismissed() const;
    void KeepAcrossScenes();

    void Load(const Quorlin::Platform::LayoutFields& fields) override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Clicked(Handler& handler, bool isClose);
    bool KeyPressed(Quorlin::Platform::Key key);

    Handler _doneHandler;
    Handler _cancelHandler;
    Handler _closeHandler;
    int _doneListener = 0;
    int _cancelListener = 0;
    int _closeListener = 0;
    bool _dismissed = false;
    DialogKeys _keys;
};

// The full-screen loading mask: a dialog with a spinner and no buttons.
class LoadingDialog : public BaseDialog {};

} // namespace Korvo::Game
