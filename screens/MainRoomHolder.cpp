#include "screens/MainRoomHolder.h"

#include <memory>
#include <utility>

#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/SceneHelper.h"
#include "content/music/SoundManager.h"
#include "platform/core/SettingsStore.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "screens/Setting.h"
#include "screens/SongsManager.h"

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
    if (f.Has("searchView")) searchView = f.ComponentValue<SearchView>("searchView");
    songList = f.NodeValue("songList");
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

    if (auto* view = searchView.Get()) {
        view->ReLoadData([this] { ListSongs(); });
        auto& songs = SongsManager::Instance();
        if (!songs.MainSongModels()->empty()) {
            ShowCatalogue();
        } else {
            _fetchedListener = songs.FetchedHandler.AddListener([this] { ShowCatalogue(); });
            songs.Fetch();
        }
    }
}

void MainRoomHolder::ShowCatalogue() {
    if (auto* view = searchView.Get()) view->LoadUIData();
    ListSongs();
}

void MainRoomHolder::ListSongs() {
    P::Node* list = songList.Get();
    auto* view = searchView.Get();
    if (!list || !view) return;
    while (list->ChildCount() > 0)
        P::Node::DestroyImmediate(list->ChildAt(list->ChildCount() - 1));
    const auto& songs = *view->mainAudioModels;
    for (size_t i = 0; i < songs.size() && i < kListedSongs; ++i) {
        const auto difficulties = songs[i]->GetAllDifficulties();
        if (difficulties.empty() || !difficulties.front().stage) continue;
        const auto& stage = *difficulties.front().stage;
        P::Node* line = P::Node::Create("Song" + std::to_string(i), list);
        line->SetSize({760, 64});
        line->SetLocalPosition({0, 230.0f - static_cast<float>(list->ChildCount() - 1) * 80.0f, 0});
        auto* text = line->AddComponent<P::Text>();
        text->SetText(stage.title.value_or("") + "  \u00b7  " + stage.artist.value_or(""));
        text->SetFontSize(36);
        text->SetAlignment(P::TextAlignment::Left);
        text->SetRaycastTarget(false);
    }
}

void MainRoomHolder::OnDestroy() {
    if (auto* b = guideButton.Get()) b->OnClick().RemoveListener(_listener);
    if (auto* b = settingsButton.Get()) b->OnClick().RemoveListener(_settingsListener);
    if (_fetchedListener) SongsManager::Instance().FetchedHandler.RemoveListener(_fetchedListener);
}

} // namespace Korvo::Game
