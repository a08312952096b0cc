#include "screens/Setting.h"

#include "content/music/SoundManager.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "screens/DialogComponents.h"
#include "screens/FeedbackMail.h"
#include "screens/I18N.h"
#include "screens/OffsetEntry.h"
#include "screens/UISound.h"
#include "screens/calibration/CalibrationPanel.h"
#include "services/BaseUtilities.h"
#include "services/Tracker.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void RegisterSettingComponents() {
    UISound::SetPlayer([](SoundType type) { SoundManager::Play(type); });
    if (P::ComponentRegistry::IsRegistered("Setting")) return;
    RegisterDialogComponents();
    P::ComponentRegistry::Register<OnOff>("OnOff");
    P::ComponentRegistry::Register<OffsetEntry>("OffsetEntry");
    P::ComponentRegistry::Register<Setting>("Setting");
}

Setting* Setting::Open() {
    RegisterSettingComponents();
    SoundManager::Play(SoundType::Next);
    P::Node* canvas = P::SceneManager::Instance().ActiveScene()->FindPath("Canvas");
    P::Node* node = P::Instantiate(kPrefab, canvas);
    if (!node) return nullptr;
    auto* panel = node->GetComponent<Setting>();
    if (!panel) P::Node::DestroyImmediate(node);
    return panel;
}

void Setting::Load(const P::LayoutFields& f) {
    effectOnOff = f.ComponentValue<OnOff>("effectOnOff");
    voiceOnOff = f.ComponentValue<OnOff>("voiceOnOff");
    shakeOnOff = f.ComponentValue<OnOff>("shakeOnOff");
    feedbackButton = f.ComponentValue<P::Button>("feedbackButton");
    policyButton = f.ComponentValue<P::Button>("policyButton");
    termsButton = f.ComponentValue<P::Button>("termsButton");
    closeButton = f.ComponentValue<P::Button>("closeButton");
}

void Setting::Listen(P::Button* button, void (Setting::*action)()) {
    if (button) button->OnClick().AddListener([this, action] { (this->*action)(); });
}

void Setting::Awake() {
    if (P::Node* version = GetNode()->FindPath("ShowPanel/Version")) {
        if (auto* text = version->GetComponent<P::Text>())
            text->SetText(I18N::Text("version") + " " + Korvo::Utility::BaseUtilities::GetVersionName());
    }
    SetOnOffsHandler();
    Listen(feedbackButton.Get(), &Setting::OnFeedBackClicked);
    Listen(policyButton.Get(), &Setting::OnPolicyClicked);
    Listen(termsButton.Get(), &Setting::OnTermsClicked);
    Listen(closeButton.Get(), &Setting::Close);
    if (P::Node* calibrate = GetNode()->FindPath("Panel/CalibrateButton"))
        if (auto* button = calibrate->GetComponent<P::Button>())
            button->OnClick().AddListener([] { CalibrationPanel::Open(); });
}

void Setting::SetOnOffsHandler() {
    auto bind = [](OnOff* onOff, SettingItem item) {
        if (!onOff) return;
        onOff->SetOpen(SoundManager::Instance().IsEnableForType(item));
        onOff->SetChangedHandler([item](OnOff* o) { OnOffChangedHandler(o, item); });
    };
    bind(effectOnOff.Get(), SettingItem::Effect);
    bind(voiceOnOff.Get(), SettingItem::Voice);
    bind(shakeOnOff.Get(), SettingItem::Shake);
}

void Setting::OnOffChangedHandler(OnOff* onOff, SettingItem item) {
    const bool on = onOff->isOpen;
    Tracker::Send("home", "setting", SoundSettings::EventName(item) + "_" + (on ? "on" : "off"));
    SoundSettings::Store(item, on);
    auto& sound = SoundManager::Instance();
    if (item == SettingItem::Shake) sound.needVibrate = on;
    if (item == SettingItem::Voice) {
        if (on)
            sound.PlayBGM();
        else
            sound.StopBGM();
    }
    SoundManager::Play(SoundType::Next);
}

void Setting::OnFeedBackClicked() {
    SoundManager::Play(SoundType::Next);
    Tracker::Send("home", "setting", "click_feedback");
    FeedbackMail::Send();
}

void Setting::OnPolicyClicked() {
    SoundManager::Play(SoundType::Next);
    Korvo::Utility::BaseUtilities::OpenUrl(FeedbackMail::PrivacyPolicyUrl());
}

void Setting::OnTermsClicked() {
    Tracker::Send("home", "setting", "click_user_term");
    SoundManager::Play(SoundType::Next);
    Korvo::Utility::BaseUtilities::OpenUrl(FeedbackMail::TermsOfUseUrl());
}

void Setting::Close() {
    if (_closed) return;
    _closed = true;
    _keys.Close();
    SoundManager::Play(SoundType::Back);
    P::Node::Destroy(GetNode());
}

void Setting::OnEnable() {
    if (!_closed) _keys.Open([this](P::Key key) { return KeyPressed(key); });
}

void Setting::OnDisable() {
    _keys.Close();
}

bool Setting::KeyPressed(P::Key key) {
    if (key != P::Key::Escape) return false;
    DialogKeys::Press(closeButton.Get());
    return true;
}

void Setting::Update() {
    SoundManager::Instance().SetEffectsOn(SoundManager::Instance().IsEnableForType(SettingItem::Effect));
}

void Setting::OnDestroy() {
    _keys.Close();
}

} // namespace Korvo::Game
