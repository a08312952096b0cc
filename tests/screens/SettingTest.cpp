/*
 * Drives the settings panel as a player would, with clicks and key presses, and checks what comes
 * out at the far end: stored values, opened addresses, played sounds, event labels and toasts.
 * SettingTest supplies the panel and the recorders, and the fixtures for the switches, the lane
 * keys and the typed audio offset build on it. A typical test prepares the store, opens the panel,
 * acts, runs frames so that the components catch up, then reads the result, often after reopening
 * the store from its file. Tests that loop over cases close the panel and run frames between
 * rounds, so that one round's panel and toasts are not found by the next.
 */
#include "screens/Setting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "MixerListener.h"
#include "ScreensTestSupport.h"
#include "content/fetch/CacheManager.h"
#include "content/music/SoundManager.h"
#include "platform/core/PercentEncoding.h"
#include "platform/engine/Button.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TextField.h"
#include "playroom/view/controller/SettingsHaptics.h"
#include "playroom/view/lanes/LaneKeyNames.h"
#include "screens/DialogTool.h"
#include "screens/ErrorTip.h"
#include "screens/FeedbackMail.h"
#include "screens/LaneKeyRows.h"
#include "screens/UISound.h"
#include "services/BaseUtilities.h"
#include "services/ServiceHooks.h"
#include "services/Tracker.h"

namespace Korvo::Game::Testing {
namespace {

// The panel over a scene with a "Canvas", the sound player fresh, the mixer drained by a null
// device whose samples the test can look at, and the device hooks recorded.
class SettingTest : public ScreensTest {
protected:
    // The base part runs first because the paths below are built from _root. The hooks and the
    // event sink capture this, so TearDown has to take them out again before the fixture is
    // destroyed.
    void SetUp() override {
        ScreensTest::SetUp();
        UseLanguage(Lang::EN, "en");
        CacheManager::SetPersistentDataPath((_root / "data").string());
        RegisterSettingComponents();
        SoundManager::Instance().Reset();
        SoundManager::Instance().needVibrate = true;
        Korvo::Utility::ServiceHooks hooks;
        hooks.openUrl = [this](const std::string& url) { opened.push_back(url); };
        hooks.vibrate = [this](int64_t ms) { vibrations.push_back(ms); };
        Korvo::Utility::ServiceHooks::Install(hooks);
        Tracker::SetEventLogSink([this](const LogEvent& e) { labels.push_back(e.label); });
        _listener = std::make_unique<MixerListener>();
        ASSERT_TRUE(P::SceneManager::Instance().LoadScene("MainRoom"));
        Frame();
    }
    // Undoes SetUp while the members the callbacks write to still exist. The base TearDown comes
    // last because it resets the engine and deletes the scratch directory.
    void TearDown() override {
        SoundManager::Instance().Reset();
        _listener.reset();
        Tracker::SetEventLogSink({});
        Korvo::Utility::ServiceHooks::Reset();
        UISound::SetPlayer({});
        CacheManager::SetPersistentDataPath("");
        ScreensTest::TearDown();
    }

    Setting* OpenPanel() {
        Setting* panel = Setting::Open();
        Frame(); // Start: the switches take their ends
        return panel;
    }
    static OnOff* Switch(Setting* panel, SettingItem item) {
        switch (item) {
        case SettingItem::Effect:
            return panel->effectOnOff.Get();
        case SettingItem::Voice:
            return panel->voiceOnOff.Get();
        case SettingItem::Shake:
            return panel->shakeOnOff.Get();
        }
        // Reached only by a value outside the three cases. Having no default lets a compiler warn
        // when an item is added to the enum.
        return nullptr;
    }
    // Mixes one frame and says whether anything was heard in it.
    bool HeardInNextFrame() {
        // Dropping the samples gathered so far limits the answer to the one frame mixed next. A
        // loudest value of 0.01 or less counts as silence.
        _listener->Clear();
        Frame();
        return _listener->Loudest() > 0.01f;
    }
    // What the player hears or feels of each kind right now.
    struct Senses {
        bool effect, music, vibration;
    };
    // Finds out by trying: it plays an effect, starts the music and asks for a vibration, then
    // looks at what got through. It has side effects: the sound manager is reset, the music ends
    // up stopped, and a vibration that gets through stays in the list.
    Senses Sense() {
        auto& sound = SoundManager::Instance();
        // The reset forgets the last sound, so a value in LastPlayed can only come from the Play
        // that follows.
        sound.Reset();
        SoundManager::Play(SoundType::Next);
        const bool effect = sound.LastPlayed().has_value();
        sound.PlayBGM();
        const bool music = sound.IsBGMPlaying();
        sound.StopBGM();
        // Earlier clicks may have left entries in the list, so growth is what counts, not whether
        // it is empty.
        const size_t before = vibrations.size();
        SettingsHaptics haptics;
        if (haptics.NeedVibrate()) haptics.Vibrate(20);
        return {effect, music, vibrations.size() > before};
    }

    // Reads the stored file afresh, as the next start would.
    bool store_reopen() { return P::SettingsStore::Instance().Open(_root / "data"); }

    std::vector<std::string> opened;
    std::vector<int64_t> vibrations;
    std::vector<std::string> labels;
    std::unique_ptr<MixerListener> _listener;
};

TEST_F(SettingTest, AFreshInstallHasEverythingOnAndThePanelShowsItWithTheVersion) {
    for (auto item : {SettingItem::Effect, SettingItem::Voice, SettingItem::Shake})
        EXPECT_TRUE(SoundManager::Instance().IsEnableForType(item));
    Setting* panel = OpenPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetNode()->Parent(), P::SceneManager::Instance().ActiveScene()->FindPath("Canvas"));
    for (auto item : {SettingItem::Effect, SettingItem::Voice, SettingItem::Shake})
        EXPECT_TRUE(Switch(panel, item)->isOpen);
    auto* version = panel->GetNode()->FindPath("ShowPanel/Version")->GetComponent<P::Text>();
    EXPECT_EQ(version->String(), "Version " + Korvo::Utility::BaseUtilities::GetVersionName());
    // The switches show only what the panel believes; this checks that the sounds, the music and
    // the vibration really get through.
    const Senses s = Sense();
    EXPECT_TRUE(s.effect && s.music && s.vibration);
}

// One switch with what turning it off should leave behind: key is the name its value is stored
// under, offLabel the event label logged by the click.
struct SwitchCase {
    SettingItem item;
    const char* key;
    const char* offLabel;
};

// SettingTest is a plain fixture, so the parameter support is mixed in through WithParamInterface.
class EachSwitch : public SettingTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(EachSwitch, SilencesExactlyItsKindAndSurvivesARestart) {
    const SwitchCase c = GetParam();
    Setting* panel = OpenPanel();
    OnOff* onOff = Switch(panel, c.item);
    onOff->Click();
    EXPECT_FALSE(onOff->isOpen);
    // The click's event has to be the latest one logged, so nothing may log between the click and
    // this line.
    EXPECT_EQ(labels.back(), c.offLabel);
    EXPECT_EQ(SoundManager::SettingKeyStr(c.item), c.key);

    // A restart: the stored file read afresh.
    ASSERT_TRUE(P::SettingsStore::Instance().Open(_root / "data"));
    // The fallback of -1 tells a key that was never written from a stored 0, which means off.
    EXPECT_EQ(P::SettingsStore::Instance().GetInt(c.key, -1), 0);
    // Compares all three items, so a switch that also turned off a neighbour would fail. For Voice
    // the expected answers are true for Effect, false for Voice and true for Shake.
    for (auto item : {SettingItem::Effect, SettingItem::Voice, SettingItem::Shake})
        EXPECT_EQ(SoundManager::Instance().IsEnableForType(item), item != c.item);

    const Senses s = Sense();
    EXPECT_EQ(s.effect, c.item != SettingItem::Effect);
    EXPECT_EQ(s.music, c.item != SettingItem::Voice);
    EXPECT_EQ(s.vibration, c.item != SettingItem::Shake);
}

// Each value becomes a test of its own. The Voice one, for example, expects 0 under "voice", the
// label "bgm_off", and silence from the music alone.
INSTANTIATE_TEST_SUITE_P(Switches, EachSwitch,
                         ::testing::Values(SwitchCase{SettingItem::Effect, "effect", "sound_effect_off"},
                                           SwitchCase{SettingItem::Voice, "voice", "bgm_off"},
                                           SwitchCase{SettingItem::Shake, "shake", "turn_vibrate_off"}));

TEST_F(SettingTest, TheKnobSlidesToItsOtherEndAndIgnoresTapsOnTheWay) {
    Setting* panel = OpenPanel();
    OnOff* onOff = Switch(panel, SettingItem::Shake);
    P::Node* knob = onOff->img.Get()->GetNode();
    // OpenPanel has already run the frame in which the switches take their ends, so this is the
    // resting position of a switch that is on.
    const P::Vec3 on = knob->LocalPosition();
    EXPECT_FLOAT_EQ(on.x, onOff->GetNode()->Find("moveTo")->LocalPosition().x) << "'on' sits at moveTo";
    onOff->Click();
    Frame();
    // One frame after the click the knob has left its end but not arrived, which is the state in
    // which the next click must have no effect.
    const float halfway = knob->LocalPosition().x;
    EXPECT_LT(halfway, on.x);
    onOff->Click(); // ignored while the knob moves
    EXPECT_FALSE(onOff->isOpen);
    // Waits for the slide to finish. The limit of 120 frames, two seconds at 60 fps, keeps a knob
    // that never stops from hanging the test; the check after the loop then reports it.
    for (int i = 0; i < 120 && onOff->IsMoving(); ++i)
        Frame();
    EXPECT_FALSE(onOff->IsMoving());
    const float offX = knob->LocalPosition().x;
    EXPECT_LT(offX, halfway) << "the off end is where the layout put the knob";
    onOff->Click();
    for (int i = 0; i < 120 && onOff->IsMoving(); ++i)
        Frame();
    EXPECT_TRUE(onOff->isOpen);
    // A full round trip has to end exactly where it began, so the slide may not stop short or
    // drift.
    EXPECT_FLOAT_EQ(knob->LocalPosition().x, on.x);
}

TEST_F(SettingTest, TurningEffectsOffIsSilentAndTurningThemOnClicks) {
    Setting* panel = OpenPanel();
    OnOff* effect = Switch(panel, SettingItem::Effect);
    // Forgets earlier sounds, so an empty LastPlayed below shows that this click made none.
    SoundManager::Instance().Reset();
    effect->Click();
    // The new state is already in force when the click's own sound is due. That is why switching
    // off is silent and switching on is heard, although both are the same click.
    EXPECT_FALSE(SoundManager::Instance().LastPlayed().has_value());
    EXPECT_FALSE(HeardInNextFrame());
    // A click during the slide is ignored, so the second click has to wait for the knob to rest.
    for (int i = 0; i < 60 && effect->IsMoving(); ++i)
        Frame();
    effect->Click();
    EXPECT_EQ(SoundManager::Instance().LastPlayed(), SoundType::Next);
    EXPECT_TRUE(HeardInNextFrame());
}

TEST_F(SettingTest, TheMusicSwitchStopsTheMusicAtOnceAndRestartsItFromTheStart) {
    auto& sound = SoundManager::Instance();
    sound.PlayBGM();
    ASSERT_TRUE(sound.IsBGMPlaying());
    // Half a second of music goes by before the panel opens, so the switch acts on music that is
    // well under way.
    Frames(30);
    Setting* panel = OpenPanel();
    OnOff* voice = Switch(panel, SettingItem::Voice);
    voice->Click();
    EXPECT_FALSE(sound.IsBGMPlaying());
    // Without this wait the second click would be ignored and the music would stay off.
    for (int i = 0; i < 60 && voice->IsMoving(); ++i)
        Frame();
    voice->Click();
    EXPECT_TRUE(sound.IsBGMPlaying());
    EXPECT_EQ(sound.BGMClip(), sound.menuMusic);
}

TEST_F(SettingTest, ADialogButtonIsHeardThroughTheMixer) {
    BaseDialog* dialog = DialogTool::Instance()->CreateErrorDialog(
        "message", DialogTool::kDefaultTitle, DialogTool::kDefaultDone, [](BaseDialog* d) { d->Dismiss(); });
    ASSERT_NE(dialog, nullptr);
    dialog->Show();
    Frame();
    // A silent frame first, so that what is heard later can be put down to the button.
    EXPECT_FALSE(HeardInNextFrame());
    // The done action dismisses the dialog within this click, and the sound is still expected in
    // the following frame.
    dialog->doneButton.Get()->Click();
    EXPECT_TRUE(HeardInNextFrame()) << "the confirm button's sound reaches the device in the next frame";
}

TEST_F(SettingTest, FeedbackOpensAnEscapedMailWithTheDeviceParametersAndThePagesOpenTheirAddresses) {
    Setting* panel = OpenPanel();
    panel->feedbackButton.Get()->Click();
    panel->policyButton.Get()->Click();
    panel->termsButton.Get()->Click();
    // An ASSERT, because the entries are indexed below. They stand in click order: feedback,
    // policy, terms.
    ASSERT_EQ(opened.size(), 3u);

    const std::string& mail = opened[0];
    const std::string head = "mailto:" + FeedbackMail::Address() + "?subject=feedback&cc=&bcc=&body=";
    // Searching backwards from position 0 can only match at the very start, so this is a "starts
    // with" test.
    ASSERT_EQ(mail.rfind(head, 0), 0u) << mail;
    const std::string escaped = mail.substr(head.size());
    // A raw "&" would end the body field of the address and begin another one, so the characters
    // that matter to an address, and those the body is known to contain, must not show up
    // unescaped.
    EXPECT_EQ(escaped.find_first_of(" \n{}\"&?"), std::string::npos) << "the body is escaped: " << escaped;
    const std::string body = P::PercentDecodeLenient(escaped);
    // The decoded body begins with twelve line breaks, which leave room for writing, then a rule
    // of 33 dashes and the opening brace of the device parameters on the next line.
    EXPECT_EQ(body.rfind(std::string(12, '\n') + std::string(33, '-') + "\n{", 0), 0u) << body;
    EXPECT_NE(body.find("\n{\"idfa\":\"\"}"), std::string::npos);

    EXPECT_EQ(opened[1], FeedbackMail::PrivacyPolicyUrl());
    EXPECT_EQ(opened[2], FeedbackMail::TermsOfUseUrl());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "click_feedback"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "click_user_term"), labels.end());
}

TEST_F(SettingTest, CloseAndEscapeBothClickBackAndRemoveThePanel) {
    // The same expectations are run twice, first for the close button and then for the Escape key,
    // each time on a newly opened panel.
    for (bool byKey : {false, true}) {
        Setting* panel = OpenPanel();
        SoundManager::Instance().Reset();
        if (byKey)
            P::KeyInput::Instance().Press(P::Key::Escape);
        else
            panel->closeButton.Get()->Click();
        // The sound is expected after one frame, and the panel is looked for only after a second
        // one, when its removal has taken effect.
        Frame();
        EXPECT_EQ(SoundManager::Instance().LastPlayed(), SoundType::Back) << byKey;
        Frame();
        EXPECT_TRUE(P::SceneManager::Instance().FindObjectsOfType<Setting>().empty()) << byKey;
    }
}

TEST_F(SettingTest, TheAudioOffsetStepsWithinItsRangeAndIsStored) {
    struct Case {
        std::optional<int> stored;
        int presses; // + for plus, - for minus
        int shown;
    };
    // One press moves the value by 5. With nothing stored it starts at 0, so two presses give 10,
    // and 40 less three presses gives 25. A stored 5000 ends at the limit of 1000, and -1000
    // cannot go any lower.
    const Case cases[] = {{std::nullopt, 2, 10}, {40, -3, 25}, {5000, 1, 1000}, {-1000, -1, -1000}};
    for (const Case& c : cases) {
        auto& store = P::SettingsStore::Instance();
        if (c.stored)
            store.SetInt("audio_output_offset_ms", *c.stored);
        else
            store.DeleteKey("audio_output_offset_ms");
        Setting* panel = OpenPanel();
        P::Node* row = panel->GetNode()->FindPath("Panel/OffsetRow");
        ASSERT_NE(row, nullptr);
        // The sign of presses picks the button, and its absolute value says how often it is
        // clicked.
        P::Button* button = row->Find(c.presses > 0 ? "Plus" : "Minus")->GetComponent<P::Button>();
        for (int i = 0; i < std::abs(c.presses); ++i)
            button->Click();
        const std::string shown = row->FindPath("Field/Value")->GetComponent<P::TextField>()->GetText();
        EXPECT_EQ(shown, std::to_string(c.shown));
        // The store is reopened without a Save here, so the value is found only if the clicks
        // wrote it to the file themselves. The fallback 12345 lies outside the range and cannot
        // pass for a result.
        ASSERT_TRUE(store.Open(_root / "data"));
        EXPECT_EQ(store.GetInt("audio_output_offset_ms", 12345), c.shown);
        panel->Close();
        Frame();
    }
}

// The settings as the window will read them next.
std::string Stored(const char* key) {
    return P::SettingsStore::Instance().GetString(key, "(none)");
}

// Lists the texts of the toasts in the scene at this moment, skipping a tip that has no text
// object. A toast that has ended is no longer found, so callers must read the list before they let
// its time run out.
std::vector<std::string> Toasts() {
    std::vector<std::string> texts;
    for (ErrorTip* tip : P::SceneManager::Instance().FindObjectsOfType<ErrorTip>())
        if (tip->tipText) texts.push_back(tip->tipText->String());
    return texts;
}

// Helpers for the four lane rows. Lanes count from 0 here, but from 1 in the row labels, the
// toasts and the stored names, so lane 1 is "Lane 2" and "keyboard_lane_2".
class LaneKeyTest : public SettingTest {
protected:
    LaneKeyRows* Rows(Setting* panel) { return panel->laneKeys.Get(); }
    std::string RowText(Setting* panel, int lane, const char* child) {
        P::Node* row = Rows(panel)->rows[static_cast<size_t>(lane)].Get()->GetNode();
        return row->FindPath(child)->GetComponent<P::Text>()->String();
    }
    bool FocusShown(Setting* panel, int lane) {
        return Rows(panel)->rows[static_cast<size_t>(lane)].Get()->GetNode()->Find("Focus")->ActiveSelf();
    }
    // A key as the window delivers it: by name always, and as a command key when it is one and
    // no capture is on.
    void PressKey(const std::string& name) {
        auto& keys = P::KeyInput::Instance();
        if (!keys.Capturing()) {
            if (name == "Return") keys.Press(P::Key::Enter);
            if (name == "Escape") keys.Press(P::Key::Escape);
            if (name == "Tab") keys.Press(P::Key::Tab);
        }
        // The name follows the command within the same frame. An Enter that starts a capture
        // therefore also arrives as a name, which the panel must not take as the answer.
        keys.NoteKeyName(name);
        Frame();
    }
    // Sets the names in memory without saving, which is enough as long as the test does not reopen
    // the store before the panel reads them.
    void StoreKeys(const std::array<const char*, 4>& names) {
        for (int i = 0; i < 4; ++i)
            P::SettingsStore::Instance().SetString(LaneKeyNames::kSettings[i], names[i]);
    }
};

TEST_F(LaneKeyTest, TheRowsShowTheKeysTheWindowPlaysWith) {
    struct Case {
        std::array<const char*, 4> stored;
        std::array<const char*, 4> shown;
    };
    // The second case shows that a stored lower-case "a" is displayed as "A", while longer names
    // such as "Keypad 4" appear as they are.
    const Case cases[] = {{{"D", "F", "J", "K"}, {"D", "F", "J", "K"}},
                          {{"a", "S", "Left", "Keypad 4"}, {"A", "S", "Left", "Keypad 4"}},
                          // two lanes on one key: the window keeps all four defaults
                          {{"A", "A", "J", "K"}, {"D", "F", "J", "K"}}};
    for (const Case& c : cases) {
        StoreKeys(c.stored);
        Setting* panel = OpenPanel();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(RowText(panel, i, "Key/Value"), c.shown[static_cast<size_t>(i)]) << i;
            EXPECT_EQ(RowText(panel, i, "Label"), "Lane " + std::to_string(i + 1));
        }
        panel->Close();
        Frame();
    }
}

TEST_F(LaneKeyTest, APressedKeyBindsTheLaneUnlessTheGameOrAnotherLaneHasIt) {
    struct Case {
        int lane;
        const char* key;
        std::array<const char*, 4> stored; // after the press ("(none)": nothing written)
        const char* toast;                 // null: none
        bool stillWaiting;
    };
    // A successful bind writes all four lanes, not just the changed one: lane 0 on "A" stores A,
    // F, J, K. A taken key is found whatever its case, so "j" is refused because of J on lane 3,
    // and the wait goes on. Pressing the lane's own key, as "F" on lane 1, or Escape ends the wait
    // with nothing written and no toast.
    const Case cases[] = {
        {0, "A", {"A", "F", "J", "K"}, nullptr, false},
        {3, "Left Shift", {"D", "F", "J", "Left Shift"}, nullptr, false},
        {0,
         "j",
         {"(none)", "(none)", "(none)", "(none)"},
         "\u201cj\u201d already plays lane 3. Press another key.",
         true},
        {1,
         "Space",
         {"(none)", "(none)", "(none)", "(none)"},
         "\u201cSpace\u201d is kept for the game's controls. Press another key.",
         true},
        {1,
         "F11",
         {"(none)", "(none)", "(none)", "(none)"},
         "\u201cF11\u201d is kept for the game's controls. Press another key.",
         true},
        {1, "F", {"(none)", "(none)", "(none)", "(none)"}, nullptr, false},
        {2, "Escape", {"(none)", "(none)", "(none)", "(none)"}, nullptr, false},
    };
    for (const Case& c : cases) {
        // The deletion is saved as well, because the store is reopened below and would otherwise
        // bring back the keys bound in an earlier round.
        for (const char* key : LaneKeyNames::kSettings)
            P::SettingsStore::Instance().DeleteKey(key);
        P::SettingsStore::Instance().Save();
        Setting* panel = OpenPanel();
        // A tap on the row starts the wait.
        Rows(panel)->rows[static_cast<size_t>(c.lane)].Get()->Click();
        EXPECT_TRUE(P::KeyInput::Instance().Capturing());
        EXPECT_EQ(RowText(panel, c.lane, "Key/Value"), "Press a key");
        PressKey(c.key);
        Frame(); // a toast shows its text from its first frame
        ASSERT_TRUE(store_reopen());
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Stored(LaneKeyNames::kSettings[i]), c.stored[static_cast<size_t>(i)]) << c.key << " lane " << i;
        const auto toasts = Toasts();
        if (c.toast) {
            ASSERT_EQ(toasts.size(), 1u) << c.key;
            EXPECT_EQ(toasts[0], c.toast);
        } else {
            EXPECT_TRUE(toasts.empty()) << c.key;
        }
        EXPECT_EQ(Rows(panel)->Capturing(), c.stillWaiting) << c.key;
        EXPECT_EQ(P::KeyInput::Instance().Capturing(), c.stillWaiting) << c.key;
        EXPECT_FALSE(P::SceneManager::Instance().FindObjectsOfType<Setting>().empty()) << "the panel stays open";
        // In the refused cases the capture is still on at this point, so closing has to end it;
        // otherwise key presses would go on being captured with no panel to answer them.
        panel->Close();
        EXPECT_FALSE(P::KeyInput::Instance().Capturing()) << "closing the panel ends the wait";
        // More than six seconds of virtual time, so that a toast of this round is not counted in
        // the next.
        Frames(400); // the toasts end
    }
}

TEST_F(LaneKeyTest, TheKeyboardMovesBetweenTheRowsAndEnterWaitsWithoutTakingItsOwnPress) {
    Setting* panel = OpenPanel();
    // With nothing selected yet, Tab goes to the first lane row.
    PressKey("Tab");
    EXPECT_TRUE(FocusShown(panel, 0));
    PressKey("Down");
    EXPECT_TRUE(FocusShown(panel, 1));
    EXPECT_FALSE(FocusShown(panel, 0));
    // The first Up goes from row 1 to row 0, the second from row 0 to the offset field. No lane is
    // selected there, which Selected reports as -1.
    PressKey("Up");
    PressKey("Up"); // before the first lane row comes the offset field
    P::TextField* field = panel->offsetEntry.Get()->valueField.Get();
    EXPECT_TRUE(field->IsFocused());
    EXPECT_EQ(Rows(panel)->Selected(), -1);
    // Tab walks the same order forwards: from the field to row 0, then to row 1.
    PressKey("Tab");
    PressKey("Tab");
    EXPECT_FALSE(field->IsFocused());
    EXPECT_TRUE(FocusShown(panel, 1));

    // The Enter that starts the wait is noted by name in the same frame: it is not the answer.
    PressKey("Return");
    // Return is a reserved key, so taking it as the answer would have raised a toast. Lane 1 still
    // waiting with no toast shows that it was skipped.
    EXPECT_EQ(Rows(panel)->CapturingLane(), 1);
    EXPECT_TRUE(Toasts().empty());
    // Escape stops the wait, not the panel; the next Escape closes it.
    PressKey("Escape");
    EXPECT_FALSE(Rows(panel)->Capturing());
    // The row drops its prompt and shows the lane's unchanged default again.
    EXPECT_EQ(RowText(panel, 1, "Key/Value"), "F");
    EXPECT_FALSE(P::SceneManager::Instance().FindObjectsOfType<Setting>().empty());
    PressKey("Return");
    PressKey("B");
    EXPECT_EQ(Stored("keyboard_lane_2"), "B");
    // No capture is on any more, so this Escape reaches the panel as a command and closes it.
    PressKey("Escape");
    Frame();
    EXPECT_TRUE(P::SceneManager::Instance().FindObjectsOfType<Setting>().empty());
}

// Asks only the static check, so it needs neither the engine nor a fixture.
TEST(LaneKeyBindingTest, TheGamesOwnKeysAreReservedWhateverTheirCase) {
    for (const char* k : {"Escape", "Return", "Keypad Enter", "Space", "Tab", "F3", "F11", "space", "tab"})
        EXPECT_TRUE(LaneKeyBinding::IsReserved(k)) << k;
    // These are near misses: "F4" sits beside the reserved F3, and "Return2" merely begins with a
    // reserved name, so the whole name has to match.
    for (const char* k : {"D", "F4", "Backspace", "Left", "Keypad 0", "Right Shift", "Return2"})
        EXPECT_FALSE(LaneKeyBinding::IsReserved(k)) << k;
}

class OffsetFieldTest : public SettingTest {
protected:
    P::TextField* Field(Setting* panel) { return panel->offsetEntry.Get()->valueField.Get(); }
};

TEST_F(OffsetFieldTest, TypedNumbersAreCommittedClampedAndStoredAndOtherTextIsRefused) {
    struct Case {
        const char* what;
        std::vector<std::string> typed; // one commit per entry, after the field was emptied
        bool byEnter;                   // else by losing focus
        int stored;                     // the value stored afterwards (it starts at 40)
        bool toast;
    };
    // Refusal happens at two points. An unwanted character is refused as it is typed and the rest
    // stays, so "1", "-", "5" gives 15 with a toast; "12 ms" is refused whole, leaving the field
    // empty. A commit that holds no number, such as nothing or a lone minus, keeps the old 40. A
    // number outside the range is no error: 5000 silently becomes 1000.
    const Case cases[] = {
        {"a number", {"2", "5"}, true, 25, false},
        {"a negative number, committed by leaving the field", {"-", "8", "0"}, false, -80, false},
        {"beyond the range", {"5", "0", "0", "0"}, true, 1000, false},
        {"below the range", {"-", "9", "9", "9", "9"}, true, -1000, false},
        {"a letter among the digits", {"1", "2", "a"}, true, 12, true},
        {"a minus after a digit", {"1", "-", "5"}, true, 15, true},
        {"pasted text", {"12 ms"}, true, 40, true},
        {"nothing", {}, true, 40, true},
        {"a lone minus", {"-"}, false, 40, true},
        {"full-width digits from an input method", {"\uFF13", "\uFF10"}, true, 30, false},
        {"more characters than a value has", {"-", "1", "2", "3", "4", "5"}, true, -1000, false},
    };
    for (const Case& c : cases) {
        // Every round starts from a saved 40, so a refused entry can be recognised by that value
        // coming back.
        P::SettingsStore::Instance().SetInt("audio_output_offset_ms", 40);
        P::SettingsStore::Instance().Save();
        Setting* panel = OpenPanel();
        P::TextField* field = Field(panel);
        EXPECT_EQ(field->GetText(), "40");
        field->Focus();
        // Selecting everything and deleting it empties the field, so the typed pieces are not
        // added to the "40" shown before.
        field->SelectAll();
        field->Backspace();
        for (const std::string& t : c.typed)
            field->CommitText(t);
        Frame(); // a toast shows its text from its first frame
        // Toasts are collected in two parts, here those raised by typing and further down those
        // raised by the commit, because the first ones are gone by then.
        std::vector<std::string> toasts = Toasts();
        Frames(400); // and ends (Enter would close it first, as it closes every toast)
        if (c.byEnter) {
            P::KeyInput::Instance().Press(P::Key::Enter);
            Frame();
        } else {
            // Tab moves the focus on, and losing the focus commits the text just as Enter does.
            P::KeyInput::Instance().Press(P::Key::Tab);
            Frame();
            EXPECT_FALSE(field->IsFocused()) << c.what;
        }
        Frame();
        for (const std::string& t : Toasts())
            toasts.push_back(t);
        // The entry's value, the text in the field and the stored number have to agree, including
        // after clamping, where the text is replaced by the limit.
        EXPECT_EQ(panel->offsetEntry.Get()->Value(), c.stored) << c.what;
        EXPECT_EQ(field->GetText(), std::to_string(c.stored)) << c.what;
        ASSERT_TRUE(store_reopen());
        EXPECT_EQ(P::SettingsStore::Instance().GetInt("audio_output_offset_ms", 12345), c.stored) << c.what;
        EXPECT_EQ(!toasts.empty(), c.toast) << c.what;
        if (c.toast) {
            // Both kinds of refusal use the same text, so it does not matter which of them came
            // first.
            EXPECT_EQ(toasts[0], "Type a whole number of milliseconds, from -1000 to 1000.");
        }
        panel->Close();
        Frames(400);
    }
}

TEST_F(OffsetFieldTest, EscapeDropsTheTypingAndTheButtonsStillStep) {
    P::SettingsStore::Instance().SetInt("audio_output_offset_ms", 5000); // a hand-edited file
    Setting* panel = OpenPanel();
    P::TextField* field = Field(panel);
    // A stored value beyond the range is brought down to the limit when it is shown, so the two
    // steps below start from 1000 and give 990.
    EXPECT_EQ(field->GetText(), "1000");
    P::Node* row = panel->GetNode()->FindPath("Panel/OffsetRow");
    row->Find("Minus")->GetComponent<P::Button>()->Click();
    row->Find("Minus")->GetComponent<P::Button>()->Click();
    EXPECT_EQ(field->GetText(), "990");
    field->Focus();
    // This text is never committed to the value: Escape has to throw it away and put 990 back.
    field->CommitText("7");
    P::KeyInput::Instance().Press(P::Key::Escape);
    Frame();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(field->GetText(), "990");
    EXPECT_FALSE(P::SceneManager::Instance().FindObjectsOfType<Setting>().empty()) << "Escape left the field only";
    // From 990 three steps give 995, 1000 and again 1000, so the last press meets the upper limit.
    for (int i = 0; i < 3; ++i)
        row->Find("Plus")->GetComponent<P::Button>()->Click();
    ASSERT_TRUE(store_reopen());
    EXPECT_EQ(P::SettingsStore::Instance().GetInt("audio_output_offset_ms", 0), 1000);
}

} // namespace
} // namespace Korvo::Game::Testing
