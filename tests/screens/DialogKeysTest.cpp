// Dialogs and toasts answer the command keys while they are open: Enter their main button,
// Escape cancel or close; the newest dialog first; a closed one never.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensTestSupport.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/Node.h"
#include "screens/DialogTool.h"
#include "screens/ToastManager.h"

namespace Korvo::Game::Testing {
namespace {

using P::Key;
using P::KeyInput;

class DialogKeysTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        UseLanguage(Lang::EN, "en");
    }
    // A key as a backend delivers it: queued, handled in the next frame's Input phase.
    void Press(Key key) {
        KeyInput::Instance().Press(key);
        Frame();
    }
    // An error dialog recording which of its buttons ran, with or without a cancel button.
    BaseDialog* Recording(std::vector<std::string>& log, bool withCancel, const std::string& name = "") {
        DialogTool::Action cancel;
        if (withCancel) cancel = [&log, name](BaseDialog*) { log.push_back(name + "cancel"); };
        BaseDialog* d = DialogTool::Instance()->CreateErrorDialog(
            "Boom", DialogTool::kDefaultTitle, DialogTool::kDefaultDone,
            [&log, name](BaseDialog*) { log.push_back(name + "done"); }, std::nullopt, std::move(cancel),
            [&log, name](BaseDialog*) { log.push_back(name + "close"); });
        EXPECT_NE(d, nullptr);
        return d;
    }
};

TEST_F(DialogKeysTest, EnterConfirmsAndEscapeCancelsOrCloses) {
    struct Case {
        bool withCancel;
        Key key;
        std::vector<std::string> log;
        bool dismissed;
    };
    const Case cases[] = {
        {true, Key::Enter, {"done"}, false},    // a retry keeps the dialog up
        {true, Key::Escape, {"cancel"}, false}, // cancel is the caller's to decide
        {false, Key::Escape, {"close"}, true},  // no cancel: close, which dismisses
        {false, Key::Space, {}, false},         // not a dialog key
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(P::KeyName(c.key)) + (c.withCancel ? " with cancel" : " without cancel"));
        std::vector<std::string> log;
        BaseDialog* d = Recording(log, c.withCancel);
        d->Show();
        P::ComponentRef<BaseDialog> ref(d);
        Press(c.key);
        EXPECT_EQ(log, c.log);
        EXPECT_EQ(!ref || ref->IsDismissed(), c.dismissed);
        if (ref) ref->Dismiss();
        Frame();
        EXPECT_FALSE(KeyInput::Instance().HasHandlers()) << "a closed dialog keeps no key handler";
    }
}

TEST_F(DialogKeysTest, OnlyAShownDialogListensAndTheNewestAnswersFirst) {
    std::vector<std::string> log;
    BaseDialog* first = Recording(log, false, "first ");
    BaseDialog* second = Recording(log, false, "second ");
    // Made but hidden: keys pass by (an unconsumed key is dropped).
    Press(Key::Enter);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(KeyInput::Instance().HasHandlers());

    first->Show();
    second->Show();
    Press(Key::Enter);
    EXPECT_EQ(log, (std::vector<std::string>{"second done"}));

    // Escape closes the top one; the next Escape reaches the one under it.
    Press(Key::Escape);
    Press(Key::Escape);
    EXPECT_EQ(log, (std::vector<std::string>{"second done", "second close", "first close"}));
    EXPECT_FALSE(KeyInput::Instance().HasHandlers());
}

TEST_F(DialogKeysTest, ADialogSwallowsTheKeysSoNothingUnderItSeesThem) {
    int under = 0;
    KeyInput::Instance().AddHandler([&under](Key) {
        ++under;
        return true;
    });
    std::vector<std::string> log;
    // An alert keeps itself open on confirm (its action decides); Escape takes its close button.
    BaseDialog* alert =
        DialogTool::Instance()->CreateAlertDialog("t", "m", std::nullopt, [&log](BaseDialog*) { log.push_back("ok"); });
    ASSERT_NE(alert, nullptr);
    P::ComponentRef<BaseDialog> ref(alert);
    alert->Show();
    Press(Key::Enter);
    Press(Key::Tab); // not the dialog's: it goes on
    EXPECT_EQ(log, std::vector<std::string>{"ok"});
    EXPECT_EQ(under, 1);
    Press(Key::Escape);
    EXPECT_EQ(under, 1) << "Escape closed the dialog and went no further";
    Frame();
    EXPECT_FALSE(ref);
    Press(Key::Escape);
    EXPECT_EQ(under, 2) << "once the dialog is gone the keys go on";
}

TEST_F(DialogKeysTest, EnterOrEscapeEndsAToastOnce) {
    for (Key key : {Key::Enter, Key::Escape}) {
        SCOPED_TRACE(P::KeyName(key));
        int finished = 0;
        P::ComponentRef<ErrorTip> tip = ToastManager::Instance()->Show("hello", 0.0f, [&finished] { ++finished; });
        ASSERT_TRUE(tip);
        Frame();
        Press(key);
        Press(key);
        EXPECT_EQ(finished, 1);
        Frame();
        EXPECT_FALSE(tip);
        EXPECT_FALSE(KeyInput::Instance().HasHandlers());
    }
}

} // namespace
} // namespace Korvo::Game::Testing
