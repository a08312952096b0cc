#include "screens/calibration/CalibrationPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "MixerListener.h"
#include "ScreensTestSupport.h"
#include "content/music/SoundManager.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/SceneManager.h"
#include "playroom/rules/InputOffset.h"
#include "screens/Setting.h"
#include "screens/UISound.h"

namespace Korvo::Game::Testing {
namespace {

using Calibration::CalibrationMode;
using Calibration::CalibrationSession;

// The panel over a scene with a "Canvas", on the mixer's clock, the mixer drained by a null
// device on virtual time whose loudest sample per frame the test can look at.
class CalibrationPanelTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        UseLanguage(Lang::EN, "en");
        RegisterCalibrationComponents();
        SoundManager::Instance().Reset();
        _listener = std::make_unique<MixerListener>();
        ASSERT_TRUE(P::SceneManager::Instance().LoadScene("MainRoom"));
        Frame();
        panel = CalibrationPanel::Open();
        ASSERT_NE(panel, nullptr);
        Frame();
    }
    void TearDown() override {
        SoundManager::Instance().Reset();
        _listener.reset();
        UISound::SetPlayer({});
        ScreensTest::TearDown();
    }

    // Runs frames until the run ends (bounded: a run is under 20 s); says whether anything was
    // heard from the first beat on (the panel's and the button's own sounds come before).
    bool RunToTheEnd() {
        bool heard = false;
        for (int i = 0; i < 60 * 20 && panel->Session().Running(); ++i) {
            _listener->Clear();
            Frame();
            if (panel->NowMs() >= panel->Session().FirstBeatMs()) heard = heard || _listener->Loudest() > 0.05f;
        }
        return heard;
    }
    // Presses on every counted beat `lateMs` after it, with a little jitter and two strays.
    void PressAlong(double lateMs) {
        const CalibrationSession& s = panel->Session();
        const double jitter[] = {-3, 2, 0, 4, -1, 1, -4, 3, 0, -2};
        for (int n = CalibrationSession::kLeadInBeats;
             n < CalibrationSession::kLeadInBeats + CalibrationSession::kCountedBeats; ++n)
            panel->PressAt(s.BeatMs(n) + lateMs + jitter[n % 10]);
        panel->PressAt(s.BeatMs(7) + 240);
        panel->PressAt(s.BeatMs(15) - 180);
    }
    std::string TextAt(const char* path) const {
        return panel->GetNode()->FindPath(path)->GetComponent<P::Text>()->String();
    }
    std::string FieldText(bool audio) const {
        return (audio ? panel->audioField : panel->inputField)->GetComponent<P::TextField>()->GetText();
    }
    static int Stored(const char* key) { return P::SettingsStore::Instance().GetInt(key, 12345); }

    CalibrationPanel* panel = nullptr;
    std::unique_ptr<MixerListener> _listener;
};

TEST_F(CalibrationPanelTest, TheAudioTestPlaysTheMetronomeAndStoresTheMedianOffset) {
    panel->audioButton.Get()->Click();
    Frame();
    ASSERT_TRUE(panel->Session().Running());
    EXPECT_EQ(panel->Session().Mode(), CalibrationMode::Audio);
    PressAlong(37);
    EXPECT_TRUE(RunToTheEnd()); // the clicks went through the mixer
    EXPECT_NEAR(Stored(CalibrationPanel::kAudioOffsetSetting), 37, 1);
    EXPECT_EQ(Stored(kInputOffsetSetting), 12345); // the other offset is left alone
    EXPECT_EQ(FieldText(true), "+" + std::to_string(Stored(CalibrationPanel::kAudioOffsetSetting)));
    EXPECT_NE(TextAt("Panel/Message").find("of 22 presses used"), std::string::npos) << TextAt("Panel/Message");
    // Stored for good: a fresh read of the settings file has it.
    ASSERT_TRUE(P::SettingsStore::Instance().Open(_root / "data"));
    EXPECT_NEAR(Stored(CalibrationPanel::kAudioOffsetSetting), 37, 1);
}

TEST_F(CalibrationPanelTest, TheVisualTestIsSilentAndStoresTheInputOffset) {
    panel->visualButton.Get()->Click();
    Frame();
    PressAlong(-21);
    EXPECT_FALSE(RunToTheEnd());
    EXPECT_NEAR(Stored(kInputOffsetSetting), -21, 1);
    EXPECT_EQ(Stored(CalibrationPanel::kAudioOffsetSetting), 12345);
    EXPECT_EQ(FieldText(false), std::to_string(Stored(kInputOffsetSetting)));
}

TEST_F(CalibrationPanelTest, TooFewPressesStoreNothingAndSaySo) {
    panel->StartRun(CalibrationMode::Audio);
    panel->PressAt(panel->Session().BeatMs(CalibrationSession::kLeadInBeats) + 10);
    RunToTheEnd();
    EXPECT_EQ(Stored(CalibrationPanel::kAudioOffsetSetting), 12345);
    EXPECT_EQ(TextAt("Panel/Message"), "Too few steady presses to measure. Try again and press on every beat.");
}

TEST_F(CalibrationPanelTest, TheLiveCheckShowsEachPressAsEarlyOrLateAndStoresNothing) {
    panel->checkButton.Get()->Click();
    Frame();
    const CalibrationSession& s = panel->Session();
    struct Case {
        double offset;
        const char* shown;
    };
    for (const Case c : {Case{-12, "12 ms early"}, Case{30.4, "30 ms late"}, Case{0.2, "On time"}}) {
        panel->PressAt(s.BeatMs(8) + c.offset);
        EXPECT_EQ(TextAt("Panel/Readout"), c.shown) << c.offset;
    }
    // A press from the keyboard, now: during the lead-in it is not measured.
    P::KeyInput::Instance().Press(P::Key::Space);
    Frame();
    EXPECT_EQ(TextAt("Panel/Readout"), "On time");
    for (int i = 0; i < 60 * 5; ++i)
        Frame();
    EXPECT_TRUE(s.Running()); // the check runs until another test or the panel is closed
    panel->PressAt(s.BeatMs(9) + 77);
    ASSERT_EQ(TextAt("Panel/Readout"), "77 ms late");
    P::KeyInput::Instance().Press(P::Key::Space);
    Frame();
    EXPECT_NE(TextAt("Panel/Readout"), "77 ms late"); // measured at the frame's time
    EXPECT_EQ(Stored(CalibrationPanel::kAudioOffsetSetting), 12345);
    EXPECT_EQ(Stored(kInputOffsetSetting), 12345);
}

TEST_F(CalibrationPanelTest, TypedValuesAreStoredClampedOrRefused) {
    struct Case {
        bool audio;
        const char* text;
        int stored;
        const char* field;
        const char* hint;
    };
    const Case cases[] = {
        {true, "25", 25, "+25", ""},
        {false, " -40 ms", -40, "-40", ""},
        {true, "5000", 1000, "+1000", "Offsets are kept within ±1000 ms; set to +1000 ms."},
        {false, "-1001", -1000, "-1000", "Offsets are kept within ±1000 ms; set to -1000 ms."},
        {true, "abc", 1000, "+1000", "Type a whole number of milliseconds, such as 25 or -40."},
        {false, "", -1000, "-1000", "Type a whole number of milliseconds, such as 25 or -40."},
    };
    for (const Case& c : cases) {
        auto* field = (c.audio ? panel->audioField : panel->inputField)->GetComponent<P::TextField>();
        field->Focus();
        field->SetText(c.text);
        field->Blur(); // leaving the field takes its text
        EXPECT_EQ(Stored(c.audio ? CalibrationPanel::kAudioOffsetSetting : kInputOffsetSetting), c.stored) << c.text;
        EXPECT_EQ(FieldText(c.audio), c.field) << c.text;
        EXPECT_EQ(TextAt("Panel/Hint"), c.hint) << c.text;
    }
}

TEST_F(CalibrationPanelTest, EscapeClosesThePanelAndStopsTheRun) {
    panel->StartRun(CalibrationMode::Check);
    P::KeyInput::Instance().Press(P::Key::Escape);
    Frame();
    Frame();
    EXPECT_TRUE(P::SceneManager::Instance().FindObjectsOfType<CalibrationPanel>().empty());
}

TEST_F(CalibrationPanelTest, TheSettingsPanelsCalibrateButtonOpensIt) {
    panel->Close();
    Frame();
    RegisterSettingComponents();
    Setting* settings = Setting::Open();
    ASSERT_NE(settings, nullptr);
    Frame();
    auto* button = settings->GetNode()->FindPath("Panel/CalibrateButton")->GetComponent<P::Button>();
    ASSERT_NE(button, nullptr);
    button->Click();
    Frame();
    EXPECT_EQ(P::SceneManager::Instance().FindObjectsOfType<CalibrationPanel>().size(), 1u);
}

} // namespace
} // namespace Korvo::Game::Testing
