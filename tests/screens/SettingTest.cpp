#include "screens/Setting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "ScreensTestSupport.h"
#include "content/fetch/CacheManager.h"
#include "content/music/SoundManager.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/NullAudioDevice.h"
#include "platform/core/PercentEncoding.h"
#include "platform/core/Time.h"
#include "platform/engine/Button.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "playroom/view/controller/SettingsHaptics.h"
#include "screens/DialogTool.h"
#include "screens/FeedbackMail.h"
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
        // The process's mixer has run through earlier tests: this test's device plays on from
        // where it stands.
        const double start = P::AudioMixer::Default().ClockSeconds();
        _device = std::make_unique<P::NullAudioDevice>(P::AudioMixer::Default(),
                                                       [start] { return start + P::Time::AudioTime(); });
        _device->SetTap([this](std::span<const float> s) {
            for (float v : s)
                loudest = std::max(loudest, std::abs(v));
        });
        _device->Start();
        ASSERT_TRUE(P::SceneManager::Instance().LoadScene("MainRoom"));
        Frame();
    }
    void TearDown() override {
        SoundManager::Instance().Reset();
        _device->Stop();
        _device.reset();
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
        return nullptr;
    }
    // Mixes one frame and says whether anything was heard in it.
    bool HeardInNextFrame() {
        loudest = 0;
        Frame();
        return loudest > 0.01f;
    }
    // What the player hears or feels of each kind right now.
    struct Senses {
        bool effect, music, vibration;
    };
    Senses Sense() {
        auto& sound = SoundManager::Instance();
        sound.Reset();
        SoundManager::Play(SoundType::Next);
        const bool effect = sound.LastPlayed().has_value();
        sound.PlayBGM();
        const bool music = sound.IsBGMPlaying();
        sound.StopBGM();
        const size_t before = vibrations.size();
        SettingsHaptics haptics;
        if (haptics.NeedVibrate()) haptics.Vibrate(20);
        return {effect, music, vibrations.size() > before};
    }

    std::vector<std::string> opened;
    std::vector<int64_t> vibrations;
    std::vector<std::string> labels;
    float loudest = 0;
    std::unique_ptr<P::NullAudioDevice> _device;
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
    const Senses s = Sense();
    EXPECT_TRUE(s.effect && s.music && s.vibration);
}

struct SwitchCase {
    SettingItem item;
    const char* key;
    const char* offLabel;
};

class EachSwitch : public SettingTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(EachSwitch, SilencesExactlyItsKindAndSurvivesARestart) {
    const SwitchCase c = GetParam();
    Setting* panel = OpenPanel();
    OnOff* onOff = Switch(panel, c.item);
    onOff->Click();
    EXPECT_FALSE(onOff->isOpen);
    EXPECT_EQ(labels.back(), c.offLabel);
    EXPECT_EQ(SoundManager::SettingKeyStr(c.item), c.key);

    // A restart: the stored file read afresh.
    ASSERT_TRUE(P::SettingsStore::Instance().Open(_root / "data"));
    EXPECT_EQ(P::SettingsStore::Instance().GetInt(c.key, -1), 0);
    for (auto item : {SettingItem::Effect, SettingItem::Voice, SettingItem::Shake})
        EXPECT_EQ(SoundManager::Instance().IsEnableForType(item), item != c.item);

    const Senses s = Sense();
    EXPECT_EQ(s.effect, c.item != SettingItem::Effect);
    EXPECT_EQ(s.music, c.item != SettingItem::Voice);
    EXPECT_EQ(s.vibration, c.item != SettingItem::Shake);
}

INSTANTIATE_TEST_SUITE_P(Switches, EachSwitch,
                         ::testing::Values(SwitchCase{SettingItem::Effect, "effect", "sound_effect_off"},
                                           SwitchCase{SettingItem::Voice, "voice", "bgm_off"},
                                           SwitchCase{SettingItem::Shake, "shake", "turn_vibrate_off"}));

TEST_F(SettingTest, TheKnobSlidesToItsOtherEndAndIgnoresTapsOnTheWay) {
    Setting* panel = OpenPanel();
    OnOff* onOff = Switch(panel, SettingItem::Shake);
    P::Node* knob = onOff->img.Get()->GetNode();
    const P::Vec3 on = knob->LocalPosition();
    EXPECT_FLOAT_EQ(on.x, onOff->GetNode()->Find("moveTo")->LocalPosition().x) << "'on' sits at moveTo";
    onOff->Click();
    Frame();
    const float halfway = knob->LocalPosition().x;
    EXPECT_LT(halfway, on.x);
    onOff->Click(); // ignored while the knob moves
    EXPECT_FALSE(onOff->isOpen);
    for (int i = 0; i < 120 && onOff->IsMoving(); ++i)
        Frame();
    EXPECT_FALSE(onOff->IsMoving());
    const float offX = knob->LocalPosition().x;
    EXPECT_LT(offX, halfway) << "the off end is where the layout put the knob";
    onOff->Click();
    for (int i = 0; i < 120 && onOff->IsMoving(); ++i)
        Frame();
    EXPECT_TRUE(onOff->isOpen);
    EXPECT_FLOAT_EQ(knob->LocalPosition().x, on.x);
}

TEST_F(SettingTest, TurningEffectsOffIsSilentAndTurningThemOnClicks) {
    Setting* panel = OpenPanel();
    OnOff* effect = Switch(panel, SettingItem::Effect);
    SoundManager::Instance().Reset();
    effect->Click();
    EXPECT_FALSE(SoundManager::Instance().LastPlayed().has_value());
    EXPECT_FALSE(HeardInNextFrame());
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
    Frames(30);
    Setting* panel = OpenPanel();
    OnOff* voice = Switch(panel, SettingItem::Voice);
    voice->Click();
    EXPECT_FALSE(sound.IsBGMPlaying());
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
    EXPECT_FALSE(HeardInNextFrame());
    dialog->doneButton.Get()->Click();
    EXPECT_TRUE(HeardInNextFrame()) << "the confirm button's sound reaches the device in the next frame";
}

TEST_F(SettingTest, FeedbackOpensAnEscapedMailWithTheDeviceParametersAndThePagesOpenTheirAddresses) {
    Setting* panel = OpenPanel();
    panel->feedbackButton.Get()->Click();
    panel->policyButton.Get()->Click();
    panel->termsButton.Get()->Click();
    ASSERT_EQ(opened.size(), 3u);

    const std::string& mail = opened[0];
    const std::string head = "mailto:" + FeedbackMail::Address() + "?subject=feedback&cc=&bcc=&body=";
    ASSERT_EQ(mail.rfind(head, 0), 0u) << mail;
    const std::string escaped = mail.substr(head.size());
    EXPECT_EQ(escaped.find_first_of(" \n{}\"&?"), std::string::npos) << "the body is escaped: " << escaped;
    const std::string body = P::PercentDecodeLenient(escaped);
    EXPECT_EQ(body.rfind(std::string(12, '\n') + std::string(33, '-') + "\n{", 0), 0u) << body;
    EXPECT_NE(body.find("\n{\"idfa\":\"\"}"), std::string::npos);

    EXPECT_EQ(opened[1], FeedbackMail::PrivacyPolicyUrl());
    EXPECT_EQ(opened[2], FeedbackMail::TermsOfUseUrl());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "click_feedback"), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), "click_user_term"), labels.end());
}

TEST_F(SettingTest, CloseAndEscapeBothClickBackAndRemoveThePanel) {
    for (bool byKey : {false, true}) {
        Setting* panel = OpenPanel();
        SoundManager::Instance().Reset();
        if (byKey)
            P::KeyInput::Instance().Press(P::Key::Escape);
        else
            panel->closeButton.Get()->Click();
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
        P::Button* button = row->Find(c.presses > 0 ? "Plus" : "Minus")->GetComponent<P::Button>();
        for (int i = 0; i < std::abs(c.presses); ++i)
            button->Click();
        const std::string shown = row->Find("Value")->GetComponent<P::Text>()->String();
        EXPECT_EQ(shown, (c.shown > 0 ? "+" : "") + std::to_string(c.shown) + " ms");
        ASSERT_TRUE(store.Open(_root / "data"));
        EXPECT_EQ(store.GetInt("audio_output_offset_ms", 12345), c.shown);
        panel->Close();
        Frame();
    }
}

} // namespace
} // namespace Korvo::Game::Testing
