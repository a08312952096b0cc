#include "screens/MainRoomHolder.h"

#include <memory>
#include <utility>

#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/SceneHelper.h"
#include "content/music/SoundManager.h"
#include "platform/core/SettingsStore.h"
#include "platform/engine/Layout.h"
#include "screens/Setting.h"

namespace Korvo::Game {

namespace P = Quorlin::Platform;

void MainRoomHolder::Register() {
    if (!P::ComponentRegistry::IsRegistered("MainRoomHolder"))
        P::ComponentRegistry::Register<MainRoomHolder>("MainRoomHolder");
}

void MainRoomHolder::StartGuide() {
    SceneHelper::ShowGuiderRoom(
        std::make_shared<StageModel>(BeginnerGuiderHelper::BeginnerModel(BeginnerGuiderHelper::IsJapanese())));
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

void MainRoomHolder::Load(const P::LayoutFields& f) {
    guideButton = f.ComponentValue<P::Button>("guideButton");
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
    if (store.HasKey(shake)) sound.needVibrate = store.GetInt(shake) == 1;
    if (std::exchange(SettingsOnStart(), false)) Setting::Open();
}

void MainRoomHolder::OnDestroy() {
    if (auto* b = guideButton.Get()) b->OnClick().RemoveListener(_listener);
    if (auto* b = settingsButton.Get()) b->OnClick().RemoveListener(_settingsListener);
}

} // namespace Korvo::Game
