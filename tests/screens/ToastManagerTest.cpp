/*
 * Checks how long a toast stays on screen and how often its finish callback runs, in virtual time
 * at 60 frames a second. ShowAndStart shows a toast and reads the clock after its first frame;
 * RunUntilGone then drives frames until it has ended, so a test can compare the end with start
 * plus duration. Both work on the shared tip reference, which follows one toast at a time.
 */
#include "screens/ToastManager.h"

#include <gtest/gtest.h>

#include <string>

#include "ScreensTestSupport.h"
#include "platform/engine/Node.h"

namespace Korvo::Game::Testing {
namespace {

class ToastManagerTest : public ScreensTest {
protected:
    // Shows a toast and returns the virtual time at which it started (its first frame).
    double ShowAndStart(const std::string& text, std::optional<float> manual, int& finished) {
        // The callback holds the caller's counter by reference, so the counter must outlive the
        // toast.
        tip = ToastManager::Instance()->Show(text, manual, [&finished] { ++finished; });
        EXPECT_NE(tip.Get(), nullptr);
        Frame();
        return Now();
    }
    // Runs frames until the toast is gone; the virtual time it ended at, or -1 past the limit.
    double RunUntilGone(double limitSeconds) {
        // The limit becomes frames plus one, so 1 second allows 61. The empty reference is tested
        // first, as HasEnded can't be asked of a toast already gone.
        const bool gone =
            _backend->RunUntil([&] { return !tip || tip->HasEnded(); }, static_cast<int64_t>(limitSeconds * 60) + 1);
        return gone ? Now() : -1;
    }
    P::ComponentRef<ErrorTip> tip;
};

TEST_F(ToastManagerTest, DurationFollowsTheTextLengthAndTheLanguage) {
    const std::string fifty(50, 'a');
    struct Case {
        Lang lang;
        const char* table;
        double seconds;
    };
    // Fifty characters work out at 0.06 s each in English, 0.1 in Japanese and Korean and 0.2 in
    // Chinese. Chinese runs on the English table here, so its time follows the language and not
    // the table.
    const Case cases[] = {{Lang::EN, "en", 3.0}, {Lang::JA, "ja", 5.0}, {Lang::KO, "ko", 5.0}, {Lang::ZH, "en", 10.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        UseLanguage(c.lang, c.table);
        int finished = 0;
        const double start = ShowAndStart(fifty, std::nullopt, finished);
        EXPECT_EQ(tip->tipText->String(), fifty);
        // For 3.0 s this is 179 frames after the start, one short of the 180 that end it.
        Frames(static_cast<int>(c.seconds * 60) - 1);
        EXPECT_EQ(finished, 0) << "still up one frame before its end";
        EXPECT_NEAR(RunUntilGone(1), start + c.seconds, 1e-9);
        EXPECT_EQ(finished, 1);
        Frame();
        EXPECT_FALSE(tip);
        EXPECT_EQ(finished, 1);
    }
}

TEST_F(ToastManagerTest, CharactersAreCountedNotBytes) {
    UseLanguage(Lang::JA, "ja");
    const std::string eleven = "読み込みに失敗しました"; // 11 characters, 33 bytes
    EXPECT_EQ(ErrorTip::CharacterCount(eleven), 11u);
    int finished = 0;
    const double start = ShowAndStart(eleven, std::nullopt, finished);
    // Eleven characters at 0.1 s give 1.1 s; 33 bytes would give 3.3 s and run past the limit.
    EXPECT_NEAR(RunUntilGone(3), start + 1.1, 1e-6);
}

TEST_F(ToastManagerTest, AManualDurationWinsAndZeroOrLessKeepsTheToastUntilClosed) {
    UseLanguage(Lang::EN, "en");
    int finished = 0;
    double start = ShowAndStart("short", 1.5f, finished);
    EXPECT_NEAR(RunUntilGone(3), start + 1.5, 1e-6);
    EXPECT_EQ(finished, 1);

    for (float manual : {0.0f, -2.0f}) {
        SCOPED_TRACE(manual);
        finished = 0;
        ShowAndStart("stays", manual, finished);
        EXPECT_EQ(RunUntilGone(30), -1);
        EXPECT_EQ(finished, 0);
        // Both clicks land in the same frame, before the toast is removed, and the second must not
        // run the callback again.
        tip->closeButton->Click();
        tip->closeButton->Click();
        EXPECT_EQ(finished, 1);
        Frame();
        EXPECT_FALSE(tip);
    }
}

TEST_F(ToastManagerTest, ClosingEarlyEndsItOnceAndTheTimerDoesNotFireAgain) {
    UseLanguage(Lang::EN, "en");
    int finished = 0;
    ShowAndStart(std::string(50, 'b'), std::nullopt, finished);
    Frames(30);
    tip->closeButton->Click();
    EXPECT_EQ(finished, 1);
    // 300 frames are 5 s, well past the 3 s at which the text's own duration would have ended it.
    Frames(300);
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(tip);
}

TEST_F(ToastManagerTest, AMissingTemplateGivesNoToastAndNoCallback) {
    ToastManager::Instance()->toastTemplate = "Prefabs/NoSuchToast";
    int finished = 0;
    EXPECT_EQ(ToastManager::Instance()->Show("x", std::nullopt, [&] { ++finished; }), nullptr);
    Frames(10);
    EXPECT_EQ(finished, 0);
}

} // namespace
} // namespace Korvo::Game::Testing
