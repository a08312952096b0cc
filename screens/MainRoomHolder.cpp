/*
 * Wires two buttons in Awake; Start then plays the music, applies the vibration setting, opens the
 * settings panel if that was asked for, and arms a one-shot timer for the guide. Update waits for
 * that timer and, unless an undismissed dialog exists, sends a player who has not seen the guide
 * to it. OpenSettingsOnStart leaves its request in a function-local static, so it must be called
 * before Start runs.
 */
#include "screens/MainRoomHolder.h"

#include <memory>
#include <utility>

#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/SceneHelper.h"
#include "content/music/SoundManager.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "platform/engine/Layout.h"
#include "platform/engine/SceneManager.h"
#include "screens/BaseDialog.h"
#include "screens/Setting.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void MainRoomHolder::Register() {
    if (!P::ComponentRegistry::IsRegistered("MainRoomHolder"))
        P::ComponentRegistry::Register<MainRoomHolder>("MainRoomHolder");
}

void MainRoomHolder::StartGuide() {
    SceneHelper::ShowGuiderRoom();
}

namespace {
bool& SettingsOnStart() {
    static bool open = false;
    return open;
}
} // namespace

void MainRoomHolder::OpenSettingsOnStart(bool open) {
    SettingsOnStart() = open;
}

void MainRoomHolder::TryShowGuiderRoom() {
    if (!BeginnerGuiderHelper::Showed()) SceneHelper::ShowGuiderRoom();
}

void MainRoomHolder::Load(const P::LayoutFields& f) {
    guideButton = f.ComponentValue<P::Button>("guideButton");
    // Optional in the layout: without it the reference stays empty, and Awake and OnDestroy skip
    // the button.
    if (f.Has("settingsButton")) settingsButton = f.ComponentValue<P::Button>("settingsButton");
}

void MainRoomHolder::Awake() {
    if (auto* b = guideButton.Get()) _listener = b->OnClick().AddListener([] { StartGuide(); });
    if (auto* b = settingsButton.Get()) _settingsListener = b->OnClick().AddListener([] { Setting::Open(); });
}

void MainRoomHolder::Start() {
    auto& sound = SoundManager::Instance();
    sound.PlayBGM();
    const std::string shake = SoundManager::SettingKeyStr(SettingItem::Shake);
    auto& store = P::SettingsStore::Instance();
    // With nothing stored, needVibrate keeps its current value; a stored 1 turns it on and any
    // other number turns it off.
    if (store.HasKey(shake)) sound.needVibrate = store.GetInt(shake) == 1;
    // The exchange clears the request as it reads it, so a list started later does not open the
    // panel again.
    if (std::exchange(SettingsOnStart(), false)) Setting::Open();
    _guideDue = BeginnerGuiderHelper::Showed() ? -1.0 : P::Time::FrameTime() + kGuideDelaySeconds;
}

// Checked per frame rather than awaited: the check ends with the list, so nothing is left
// waiting when the list (or the app) goes first.
void MainRoomHolder::Update() {
    if (_guideDue < 0 || P::Time::FrameTime() < _guideDue) return;
    // Disarmed before the dialog check, so a dialog open at this moment cancels the guide for this
    // list rather than delaying it.
    _guideDue = -1.0;
    // A list under a dialog the player must answer keeps still.
    for (BaseDialog* d : P::SceneManager::Instance().FindObjectsOfType<BaseDialog>())
        if (!d->IsDismissed()) return;
    TryShowGuiderRoom();
}

void MainRoomHolder::OnDestroy() {
    if (auto* b = guideButton.Get()) b->OnClick().RemoveListener(_listener);
    if (auto* b = settingsButton.Get()) b->OnClick().RemoveListener(_settingsListener);
}

} // namespace Korvo::Game
