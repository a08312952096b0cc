/*
 * Builds the settings panel from its prefab and connects its controls to the stored settings,
 * sounds, tracking and web pages. Open registers the component types and instantiates the prefab;
 * Awake fills the switches and attaches the buttons; OnEnable starts taking keys. Keys reach the
 * panel by two paths, KeyPressed for command keys and Update for arrows by name, and both move one
 * focus shared by the lane rows and the offset field. Close ends a running key capture or edit
 * before it destroys the node.
 */
#include "screens/Setting.h"

#include "content/music/SoundManager.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TextField.h"
#include "screens/DialogComponents.h"
#include "screens/FeedbackMail.h"
#include "screens/I18N.h"
#include "screens/OffsetEntry.h"
#include "screens/UISound.h"
#include "services/BaseUtilities.h"
#include "services/Tracker.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void RegisterSettingComponents() {
    // The player is installed on every call, since this line comes before the check. The types
    // below are registered once, with "Setting" last as the mark that the others are in.
    UISound::SetPlayer([](SoundType type) { SoundManager::Play(type); });
    if (P::ComponentRegistry::IsRegistered("Setting")) return;
    RegisterDialogComponents();
    P::ComponentRegistry::Register<OnOff>("OnOff");
    P::ComponentRegistry::Register<OffsetEntry>("OffsetEntry");
    P::ComponentRegistry::Register<LaneKeyRows>("LaneKeyRows");
    if (!P::ComponentRegistry::IsRegistered("TextField")) P::ComponentRegistry::Register<P::TextField>("TextField");
    P::ComponentRegistry::Register<Setting>("Setting");
}

Setting* Setting::Open() {
    RegisterSettingComponents();
    SoundManager::Play(SoundType::Next);
    P::Node* canvas = P::SceneManager::Instance().ActiveScene()->FindPath("Canvas");
    P::Node* node = P::Instantiate(kPrefab, canvas);
    if (!node) return nullptr;
    auto* panel = node->GetComponent<Setting>();
    // A prefab without the Setting component is removed at once, so the caller gets either a panel
    // or null, and no stray node stays on the canvas.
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
    laneKeys = f.ComponentValue<LaneKeyRows>("laneKeys");
    offsetEntry = f.ComponentValue<OffsetEntry>("offsetEntry");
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
}

void Setting::SetOnOffsHandler() {
    auto bind = [](OnOff* onOff, SettingItem item) {
        if (!onOff) return;
        // The stored state goes in before the handler, and SetOpen does not call a handler, so
        // filling the switches neither stores nor tracks anything.
        onOff->SetOpen(SoundManager::Instance().IsEnableForType(item));
        onOff->SetChangedHandler([item](OnOff* o) { OnOffChangedHandler(o, item); });
    };
    bind(effectOnOff.Get(), SettingItem::Effect);
    bind(voiceOnOff.Get(), SettingItem::Voice);
    bind(shakeOnOff.Get(), SettingItem::Shake);
}

// Runs inside OnOff::Click, when isOpen already holds the new state and the knob has yet to slide.
// Vibration and music are applied here; the effects switch is only stored, and Update passes it on
// to SoundManager.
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
    // The node outlives this call until the end of the frame, so a second close in that time must
    // not play the sound or destroy the node again.
    if (_closed) return;
    _closed = true;
    _keys.Close();
    // The node goes at the end of the frame; the keys come back to the game now.
    if (LaneKeyRows* rows = laneKeys.Get(); rows && rows->Capturing()) rows->EndCapture();
    // Losing focus commits the typed offset, so closing the panel keeps it.
    if (P::TextField* field = offsetEntry.Get() ? offsetEntry.Get()->valueField.Get() : nullptr) field->Blur();
    SoundManager::Play(SoundType::Back);
    P::Node::Destroy(GetNode());
}

void Setting::OnEnable() {
    // A panel that is enabled again after Close, while its node waits to go, must not take the
    // keys back.
    if (!_closed) _keys.Open([this](P::Key key) { return KeyPressed(key); });
}

void Setting::OnDisable() {
    _keys.Close();
}

namespace {

P::TextField* OffsetField(const P::ComponentRef<OffsetEntry>& entry) {
    return entry.Get() ? entry.Get()->valueField.Get() : nullptr;
}

} // namespace

int Setting::KeyboardFocus() const {
    // The field is asked first: if a tap has focused it while a lane row is still selected, the
    // answer is the field.
    if (P::TextField* field = OffsetField(offsetEntry); field && field->IsFocused()) return kOffsetFocus;
    return laneKeys.Get() ? laneKeys.Get()->Selected() : -1;
}

void Setting::MoveKeyboardFocus(int by) {
    constexpr int kPlaces = kOffsetFocus + 1;
    const int now = KeyboardFocus();
    // Wraps around five places. Down from the field gives (4 + 1) % 5 = 0; up from row 0 gives -1
    // % 5 = -1, and the added 5 turns that into 4. With no focus, down starts at row 0 and up at
    // the field.
    const int next = now < 0 ? (by > 0 ? 0 : kPlaces - 1) : ((now + by) % kPlaces + kPlaces) % kPlaces;
    P::TextField* field = OffsetField(offsetEntry);
    if (next == kOffsetFocus && field) {
        if (laneKeys.Get()) laneKeys.Get()->Select(-1);
        field->Focus();
    } else {
        if (field) field->Blur(); // commits what was typed
        if (laneKeys.Get()) laneKeys.Get()->Select(next);
    }
}

bool Setting::KeyPressed(P::Key key) {
    LaneKeyRows* rows = laneKeys.Get();
    P::TextField* field = OffsetField(offsetEntry);
    if (rows && rows->Capturing()) {
        // The capture takes the keys itself; a key that still arrives here (a script) only
        // stops the wait when it is Escape.
        if (key == P::Key::Escape) rows->CancelCapture();
        return true;
    }
    switch (key) {
    case P::Key::Escape:
        if (field && field->IsFocused()) {
            // Revert has to come before Blur: losing focus commits the field's text, which by then
            // must be the stored value again.
            offsetEntry.Get()->Revert();
            field->Blur();
            return true;
        }
        DialogKeys::Press(closeButton.Get());
        return true;
    case P::Key::Tab:
    case P::Key::Down:
        MoveKeyboardFocus(1);
        return true;
    case P::Key::Up:
        MoveKeyboardFocus(-1);
        return true;
    case P::Key::Enter:
        if (field && field->IsFocused()) {
            offsetEntry.Get()->Commit();
            return true;
        }
        // With nothing chosen, Enter does nothing: the screen under the panel does not get it.
        if (rows && rows->Selected() >= 0) rows->BeginCapture(rows->Selected());
        return true;
    // Returning true keeps a key from the screen below; Space is not claimed.
    case P::Key::Space:
        return false;
    }
    return false;
}

void Setting::Update() {
    // The arrows are not command keys; the panel reads them by name.
    if (LaneKeyRows* rows = laneKeys.Get(); rows && !rows->Capturing()) {
        // This is skipped while a capture runs, since an arrow may then be the very key being
        // chosen.
        const std::string& key = P::KeyInput::Instance().LastKeyName();
        if (key == "Down")
            MoveKeyboardFocus(1);
        else if (key == "Up")
            MoveKeyboardFocus(-1);
        // A tap in the offset field takes the keyboard there.
        if (P::TextField* field = OffsetField(offsetEntry); field && field->IsFocused() && rows->Selected() >= 0)
            rows->Select(-1);
    }
    SoundManager::Instance().SetEffectsOn(SoundManager::Instance().IsEnableForType(SettingItem::Effect));
}

void Setting::OnDestroy() {
    _keys.Close();
}

} // namespace Korvo::Game
