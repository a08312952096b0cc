/*
 * Drives the dialogs DialogTool makes (error, alert, loading mask, push view) on the fixture's
 * frames and reads the outcome from labels, counters, recorded sounds and ComponentRefs. A dialog
 * is created hidden, shown, then clicked by node path or tapped by a finger, and its handler
 * decides whether it stays. Dismissing hides it at once, but the object goes in a later frame, so
 * tests take a ComponentRef beforehand and step a frame before looking at it. Failures take a
 * second path: an exception is turned by a registered translator into a description, from which
 * the dialog's message is chosen.
 */
#include "screens/DialogTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "ScreensTestSupport.h"
#include "platform/core/Cancellation.h"
#include "platform/net/HttpError.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"
#include "platform/engine/Tween.h"
#include "services/AggregateException.h"
#include "screens/FailureDescription.h"
#include "screens/HttpFailureTranslator.h"
#include "screens/LoadingIndicator.h"
#include "screens/UISound.h"

namespace Korvo::Game::Testing {
namespace {

// Stands in for the network layer's failure type, which the screens only know through a
// translator.
struct FakeWebError : std::runtime_error {
    // The what() text "web" is in none of the expected messages. An exception no translator knows
    // is shown with its what() text, so a missed translation would surface as " error:web".
    FakeWebError(std::string errorText, long status)
        : std::runtime_error("web"), errorText(errorText), status(status) {}
    std::string errorText;
    long status;
};
struct FakeTimeout : std::runtime_error {
    FakeTimeout() : std::runtime_error("timeout") {}
};

// Holds the two global hooks the tests need, the sound player and the failure translator; both are
// put back in TearDown so that nothing carries over to the next test.
class DialogToolTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        UseLanguage(Lang::EN, "en");
        // The player captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        UISound::SetPlayer([this](SoundType t) { sounds.push_back(t); });
        _translator = FailureDescriptions::RegisterTranslator(
            [](const std::exception_ptr& e) -> std::optional<FailureDescription> {
                // An exception_ptr cannot be inspected directly, so it is rethrown and sorted by
                // catch clauses. Types unknown here give nullopt and must not escape; that is how
                // an HttpError gets past this translator to the one HttpFailureTranslator
                // installs.
                try {
                    std::rethrow_exception(e);
                } catch (const FakeWebError& w) {
                    FailureDescription d;
                    d.kind = FailureDescription::Kind::WebRequest;
                    d.errorText = w.errorText;
                    d.status = w.status;
                    return d;
                } catch (const FakeTimeout&) {
                    // No error text or status is set: the kind alone has to lead to the plain "try
                    // again later" message.
                    FailureDescription d;
                    d.kind = FailureDescription::Kind::Timeout;
                    return d;
                } catch (...) {
                    return std::nullopt;
                }
            });
    }
    void TearDown() override {
        FailureDescriptions::UnregisterTranslator(_translator);
        UISound::SetPlayer({});
        ScreensTest::TearDown();
    }

    static P::Button* ButtonOf(BaseDialog* d, const char* path) {
        P::Node* n = d->GetNode()->FindPath(path);
        return n ? n->GetComponent<P::Button>() : nullptr;
    }
    // Calls the button directly, without hit testing, so layout and overlap play no part. The
    // ASSERT leaves just this helper, not the calling test, and needs its void return type.
    static void Click(BaseDialog* d, const char* path) {
        P::Button* b = ButtonOf(d, path);
        ASSERT_NE(b, nullptr) << path;
        b->Click();
    }
    // Looks at the whole parent chain, so a dialog has to be shown before its buttons can count as
    // visible. A path with no node gives false as well.
    static bool Visible(BaseDialog* d, const char* path) {
        P::Node* n = d->GetNode()->FindPath(path);
        return n && n->ActiveInHierarchy();
    }

    std::vector<SoundType> sounds;
    int _translator = 0;
};

constexpr const char* kDone = "Panel/Buttons/DoneButton";
constexpr const char* kCancel = "Panel/Buttons/CancelButton";
constexpr const char* kClose = "Panel/CloseButton";

TEST_F(DialogToolTest, ADialogStartsHiddenAndShowAndDismissWork) {
    BaseDialog* d = DialogTool::Instance()->CreateDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->IsShown());
    d->Show();
    EXPECT_TRUE(d->IsShown());
    // Taken while the dialog is alive; after the next frame the raw pointer d may no longer be
    // used, whereas the ref then tests false.
    P::ComponentRef<BaseDialog> ref(d);
    d->DismissWithOKSE();
    EXPECT_FALSE(d->IsShown());
    Frame();
    EXPECT_FALSE(ref);
}

TEST_F(DialogToolTest, ErrorDialogWithOnlyAConfirmActionHasNoCancelAndStaysOpenUntilTheActionCloses) {
    std::vector<BaseDialog*> confirmed;
    BaseDialog* d =
        DialogTool::Instance()->CreateErrorDialog("Boom", DialogTool::kDefaultTitle, DialogTool::kDefaultDone,
                                                  [&](BaseDialog* dlg) { confirmed.push_back(dlg); });
    ASSERT_NE(d, nullptr);
    d->Show();
    EXPECT_EQ(d->titleLabel->String(), "Notice");
    EXPECT_EQ(d->messageLabel->String(), "Boom");
    EXPECT_EQ(d->doneLabel->String(), "Retry");
    EXPECT_FALSE(Visible(d, kCancel));
    EXPECT_TRUE(Visible(d, kDone));

    Click(d, kDone);
    // Gives a dismissal time to take effect, so that finding the dialog still shown means the
    // click really left it open.
    Frame();
    ASSERT_EQ(confirmed.size(), 1u);
    EXPECT_EQ(confirmed[0], d);
    EXPECT_TRUE(d->IsShown());
    EXPECT_EQ(sounds, std::vector<SoundType>{SoundType::Next});

    // A retry action that closes the dialog.
    d->SetDoneHandler([](BaseDialog* dlg) { dlg->DismissWithOKSE(); });
    P::ComponentRef<BaseDialog> ref(d);
    Click(d, kDone);
    Frame();
    EXPECT_FALSE(ref);
}

TEST_F(DialogToolTest, CancelIsShownWhenACancelTextOrActionIsGiven) {
    struct Case {
        std::optional<std::string> cancel;
        bool withAction;
        bool shown;
        const char* label;
    };
    // Crosses cancel text with cancel action: either is enough to show the button, and an action
    // without text falls back to "Cancel".
    const Case cases[] = {
        {std::nullopt, false, false, ""},
        {std::nullopt, true, true, "Cancel"},
        {std::string("Not now"), false, true, "Not now"},
        {std::string("Not now"), true, true, "Not now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        sounds.clear();
        int cancelled = 0;
        BaseDialog::Handler action;
        if (c.withAction) action = [&](BaseDialog*) { ++cancelled; };
        BaseDialog* d = DialogTool::Instance()->CreateErrorDialog("m", "Title", "Go", {}, c.cancel, action);
        d->Show();
        EXPECT_EQ(d->titleLabel->String(), "Title");
        EXPECT_EQ(d->doneLabel->String(), "Go");
        EXPECT_EQ(Visible(d, kCancel), c.shown);
        if (c.shown) {
            EXPECT_EQ(d->cancelLabel->String(), c.label);
            Click(d, kCancel);
            // With the text "Not now" and no action the button still clicks and plays Back, but
            // the count stays 0 and the dialog stays open.
            EXPECT_EQ(cancelled, c.withAction ? 1 : 0);
            EXPECT_EQ(sounds, std::vector<SoundType>{SoundType::Back});
            EXPECT_TRUE(d->IsShown()); // cancel leaves closing to its action
        }
        // Cancel has left the dialog open, so each case closes its own and runs a frame before the
        // next one is made.
        d->Dismiss();
        Frame();
    }
}

TEST_F(DialogToolTest, CloseRunsItsActionThenDismissesOnce) {
    struct Case {
        const char* name;
        bool actionDismisses;
        bool withAction;
    };
    const Case cases[] = {{"no action", false, false}, {"plain action", false, true}, {"action dismisses", true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sounds.clear();
        int closed = 0;
        BaseDialog::Handler action;
        // The flag is copied into the lambda while the counter is shared by reference. In the
        // "action dismisses" row the dialog is dismissed inside its own close action, and the
        // dismissal that follows must do no harm: still one count and one sound.
        if (c.withAction)
            action = [&, dismiss = c.actionDismisses](BaseDialog* dlg) {
                ++closed;
                if (dismiss) dlg->Dismiss();
            };
        BaseDialog* d = DialogTool::Instance()->CreateErrorDialog(
            "m", DialogTool::kDefaultTitle, DialogTool::kDefaultDone, {}, std::nullopt, {}, action);
        d->Show();
        P::ComponentRef<BaseDialog> ref(d);
        // Both clicks come before Frame, while the dismissed dialog's nodes still exist; after it,
        // d could not be used to find the button.
        Click(d, kClose);
        Click(d, kClose); // a second tap in the same frame changes nothing
        EXPECT_EQ(closed, c.withAction ? 1 : 0);
        EXPECT_EQ(sounds, std::vector<SoundType>{SoundType::Back});
        EXPECT_FALSE(d->IsShown());
        Frame();
        EXPECT_FALSE(ref);
    }
}

TEST_F(DialogToolTest, AlertConfirmsWithOkAndDismissesUnlessGivenAnAction) {
    BaseDialog* plain = DialogTool::Instance()->CreateAlertDialog("T", "M");
    plain->Show();
    EXPECT_EQ(plain->doneLabel->String(), "OK");
    EXPECT_FALSE(Visible(plain, kCancel));
    P::ComponentRef<BaseDialog> plainRef(plain);
    // With no action given, OK itself dismisses the alert. The second alert below has one, so its
    // button runs the action and leaves closing to it.
    Click(plain, kDone);
    Frame();
    EXPECT_FALSE(plainRef);

    int done = 0;
    BaseDialog* withAction =
        DialogTool::Instance()->CreateAlertDialog("T", "M", std::string("Sure"), [&](BaseDialog*) { ++done; });
    withAction->Show();
    EXPECT_EQ(withAction->doneLabel->String(), "Sure");
    Click(withAction, kDone);
    Frame();
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(withAction->IsShown());
}

TEST_F(DialogToolTest, ErrorMessageIsChosenFromTheFailure) {
    const std::string later = "Loading failed. Please try again later.";
    // Takes the exception by value with its concrete type, which make_exception_ptr keeps, so the
    // translators' catch clauses can tell the types apart.
    auto ptr = [](auto e) { return std::make_exception_ptr(e); };
    struct Case {
        const char* name;
        std::exception_ptr e;
        std::string expected;
    };
    // Error text leads to the network message. Without it the status decides: 503 adds "
    // code:503", while 200 adds nothing. An aggregate speaks through its first inner failure, so
    // 404 is shown and "second" is not, and nesting is unwrapped down to the cancellation. A null
    // pointer still gives a message, with nothing after " error:".
    const Case cases[] = {
        {"web with error text", ptr(FakeWebError("Couldn't connect", 0)),
         "Network unavailable. Please check your connection."},
        {"web, status 200", ptr(FakeWebError("", 200)), later},
        {"web, status 503", ptr(FakeWebError("", 503)), later + " code:503"},
        {"time-out", ptr(FakeTimeout()), later},
        {"cancellation", ptr(P::OperationCanceled()), later},
        {"other", ptr(std::runtime_error("disk full")), later + " error:disk full"},
        {"none", nullptr, later + " error:"},
        {"aggregate", ptr(AggregateException({ptr(FakeWebError("", 404)), ptr(std::runtime_error("second"))})),
         later + " code:404"},
        {"nested aggregate", ptr(AggregateException({ptr(AggregateException({ptr(P::OperationCanceled())}))})), later},
        {"empty aggregate", ptr(AggregateException({})), "Unkonwn AggregateException"},
        // The HTTP client's own failures, through the translator the game installs.
        {"http: refused", ptr(P::HttpError(P::HttpErrorKind::Connection, 0, "Couldn't connect")),
         "Network unavailable. Please check your connection."},
        {"http: status 500", ptr(P::HttpError(P::HttpErrorKind::None, 500, "HTTP 500")), later + " code:500"},
        {"http: time-out", ptr(P::HttpError(P::HttpErrorKind::Timeout, 0, "timed out")), later},
        {"http: cancelled", ptr(P::HttpError(P::HttpErrorKind::Cancelled, 0, "cancelled")), later},
    };
    // Must come before the loop, since the "http:" rows depend on it. It works beside the
    // fixture's translator, which goes on serving the fake types.
    HttpFailureTranslator::Install();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DialogTool::MessageFor(c.e), c.expected);
    }

    // The overload that takes the exception itself must word its message by the same rules, here "
    // error:x", and show no cancel button when no cancel action is passed.
    int retried = 0;
    BaseDialog* d = DialogTool::Instance()->CreateErrorDialog(ptr(std::runtime_error("x")), std::nullopt,
                                                              [&](BaseDialog*) { ++retried; });
    d->Show();
    EXPECT_EQ(d->titleLabel->String(), "Notice");
    EXPECT_EQ(d->doneLabel->String(), "Retry");
    EXPECT_EQ(d->messageLabel->String(), later + " error:x");
    EXPECT_FALSE(Visible(d, kCancel));
    Click(d, kDone);
    EXPECT_EQ(retried, 1);
}

TEST_F(DialogToolTest, TextsFollowTheLanguage) {
    // Switched before the dialog is made, so this covers the texts picked at creation, not a
    // language change under an open dialog.
    UseLanguage(Lang::JA, "ja");
    // The typed null pointer selects the exception overload, and the empty cancel action is there
    // to bring in the default cancel label.
    BaseDialog* d =
        DialogTool::Instance()->CreateErrorDialog(std::exception_ptr{}, std::nullopt, {}, [](BaseDialog*) {});
    d->Show();
    EXPECT_EQ(d->titleLabel->String(), "お知らせ");
    EXPECT_EQ(d->doneLabel->String(), "リトライ");
    EXPECT_EQ(d->cancelLabel->String(), "キャンセル");
}

TEST_F(DialogToolTest, AKeptDialogSurvivesASceneChangeAndAnotherEndsWithItsScene) {
    auto& scenes = P::SceneManager::Instance();
    // The dialogs need a loaded scene to belong to, or the change to "Second" would have nothing
    // to end.
    ASSERT_TRUE(scenes.LoadScene("First"));
    Frame();
    ASSERT_EQ(scenes.ActiveScene()->Name(), "First");

    int retried = 0;
    BaseDialog* kept = DialogTool::Instance()->CreateErrorDialog(
        "kept", DialogTool::kDefaultTitle, DialogTool::kDefaultDone, [&](BaseDialog*) { ++retried; });
    kept->Show();
    kept->KeepAcrossScenes();
    BaseDialog* plain = DialogTool::Instance()->CreateAlertDialog("T", "ends with First");
    plain->Show();
    P::ComponentRef<BaseDialog> keptRef(kept), plainRef(plain);

    ASSERT_TRUE(scenes.LoadScene("Second"));
    Frames(2);
    ASSERT_EQ(scenes.ActiveScene()->Name(), "Second");
    EXPECT_FALSE(plainRef);
    // An ASSERT, because the raw pointer kept is used right after it and is valid only if the
    // dialog survived.
    ASSERT_TRUE(keptRef);
    EXPECT_TRUE(kept->IsShown());
    Click(kept, kDone);
    EXPECT_EQ(retried, 1);
    // The tool itself is kept too: one object across both scenes.
    EXPECT_EQ(scenes.FindObjectsOfType<DialogTool>().size(), 1u);
}

TEST_F(DialogToolTest, LoadingMaskSpinsWhileShownAndEveryCallMakesANewOne) {
    LoadingDialog* mask = DialogTool::Instance()->CreateLoadingMaskDialog();
    ASSERT_NE(mask, nullptr);
    // This second mask is neither shown nor dismissed. Its spinner therefore must not start a
    // tween, or the count of active tweens at the end would not be 0.
    EXPECT_NE(DialogTool::Instance()->CreateLoadingMaskDialog(), mask);
    P::Node* indicator = mask->GetNode()->FindPath("Panel/Indicator");
    ASSERT_NE(indicator, nullptr);
    auto* spinner = indicator->GetComponent<LoadingIndicator>();
    ASSERT_NE(spinner, nullptr);
    Frames(5);
    EXPECT_FALSE(spinner->IsPlaying()); // hidden: not started
    EXPECT_FLOAT_EQ(indicator->LocalRotation(), 0);

    mask->Show();
    Frame(); // Start
    // Read after the frame that starts the spinner, so the elapsed time below covers the turning
    // alone.
    const double started = Now();
    Frames(15);
    EXPECT_TRUE(spinner->IsPlaying());
    // One turn a second, in the negative direction. At 60 frames a second, 15 frames are 0.25 s,
    // which gives -90 degrees; the measured clock is used so the check doesn't depend on the frame
    // length.
    const double quarter = -360.0 * (Now() - started);
    EXPECT_NEAR(indicator->LocalRotation(), quarter, 0.5);

    spinner->Pause();
    const float paused = indicator->LocalRotation();
    Frames(10);
    EXPECT_FLOAT_EQ(indicator->LocalRotation(), paused);
    spinner->Play();
    Frames(6);
    // Less means further on, as the angle falls while turning: from about -90, six more frames at
    // 60 a second lead to about -126.
    EXPECT_LT(indicator->LocalRotation(), paused);

    P::ComponentRef<LoadingIndicator> spinnerRef(spinner);
    mask->Dismiss();
    Frames(2); // the spinner and its endless tween go with the node
    EXPECT_FALSE(spinnerRef);
    // An endless tween doesn't finish by itself, so a count of 0 shows it was ended along with its
    // node.
    EXPECT_EQ(P::TweenManager::Instance().ActiveCount(), 0u);
}

TEST_F(DialogToolTest, FingersReachTheButtonsThroughTheLayoutAndTheMaskSwallowsTheRest) {
    auto& touch = P::TouchInput::Instance();
    // Fixes the screen the finger positions refer to; the node positions and the point {60, 60}
    // below are used as coordinates on it.
    touch.SetScreenSize({1080, 1920});
    int confirmed = 0, cancelled = 0, closed = 0;
    BaseDialog* d = DialogTool::Instance()->CreateErrorDialog(
        "m", DialogTool::kDefaultTitle, DialogTool::kDefaultDone, [&](BaseDialog*) { ++confirmed; }, std::nullopt,
        [&](BaseDialog*) { ++cancelled; }, [&](BaseDialog*) { ++closed; });
    d->Show();
    Frames(2); // the button row lays itself out
    // Press and release each get their own frame, so the input is handled as two separate steps;
    // the id ties the release to its press.
    auto tap = [&](P::Vec2 at) {
        const int id = touch.PressFinger(at);
        Frame();
        touch.ReleaseFinger(id);
        Frame();
    };
    auto centre = [&](const char* path) {
        const P::Vec3 p = d->GetNode()->FindPath(path)->WorldPosition();
        return P::Vec2{p.x, p.y};
    };
    // Confirm and cancel leave the dialog open, so one dialog serves the first three taps. The
    // close button comes last because it takes the dialog away.
    tap(centre(kDone));
    tap(centre(kCancel));
    tap({60, 60}); // the dimmed screen: nothing happens
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(cancelled, 1);
    EXPECT_EQ(closed, 0);
    P::ComponentRef<BaseDialog> ref(d);
    // The tap runs its own frames, so the ref can be checked directly afterwards.
    tap(centre(kClose));
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(ref);
}

TEST_F(DialogToolTest, PushViewGoesUnderTheCanvasAtItsOrigin) {
    auto& scenes = P::SceneManager::Instance();
    ASSERT_TRUE(scenes.LoadScene("First"));
    Frame();
    // The template is looked up on each call: changing it on the same tool further down makes the
    // next call fail with null instead of reusing the earlier view.
    DialogTool::Instance()->pushViewTemplate = "Prefabs/TestPushView";
    P::Node* push = DialogTool::Instance()->CreatePushDialog();
    ASSERT_NE(push, nullptr);
    EXPECT_EQ(push->Parent(), scenes.ActiveScene()->FindPath("Canvas"));
    EXPECT_EQ(push->LocalPosition().x, 0);
    EXPECT_EQ(push->LocalScale().x, 1);

    DialogTool::Instance()->pushViewTemplate = "Prefabs/NoSuchView";
    EXPECT_EQ(DialogTool::Instance()->CreatePushDialog(), nullptr);
}

} // namespace
} // namespace Korvo::Game::Testing
