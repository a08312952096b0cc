#include "app/flow/GameFlow.h"

#include "app/bootstrap/ServiceStartup.h"
#include "app/flow/AdStartup.h"
#include "app/flow/CatalogueLoad.h"
#include "app/flow/SplashPresenter.h"
#include "app/flow/StartupSequence.h"
#include "platform/core/AppPaths.h"
#include "platform/core/Log.h"

#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/SceneHelper.h"
#include "content/local/MyMusicStore.h"
#include "content/records/StageListData.h"
#include "platform/engine/SceneManager.h"
#include "platform/net/HttpError.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/hud/PlayRoomHudComponents.h"
#include "playroom/view/hud/PlayRoomTexts.h"
#include "playroom/view/lanes/PlayRoomTouchComponents.h"
#include "screens/DialogComponents.h"
#include "screens/HttpFailureTranslator.h"
#include "screens/I18N.h"
#include "screens/LoadingPresenter.h"
#include "screens/LocalizationManager.h"
#include "screens/main/MainViewController.h"
#include "screens/result/ResultViewController.h"
#include "screens/Setting.h"
#include "screens/search/SearchView.h"
#include "screens/MyMusicDrop.h"
#include "screens/SongsManager.h"
#include "services/ABManager.h"
#include "services/NetworkHelper.h"
#include "services/Tracker.h"

namespace Quorlin::App {

using namespace Korvo::Game;
namespace P = Quorlin::Platform;

namespace {
// The player's own songs join the catalogue from the data folder.
void UseMyMusic() {
    auto& songs = SongsManager::Instance();
    if (!songs.myMusicRoot) songs.myMusicRoot = P::AppPaths::DataDir() / Korvo::Game::MyMusicStore::FolderName;
}

std::filesystem::path MyMusicRoot() {
    UseMyMusic();
    return *SongsManager::Instance().myMusicRoot;
}
} // namespace

void GameFlow::Prepare() {
    // An MP3 dropped on the window joins My music.
    Korvo::Game::MyMusicDrop::Install(MyMusicRoot());
    Korvo::Game::PlayRoom::RegisterPlayRoomHudComponents();
    RegisterPlayRoomTouchComponents();
    GameBeatmapCellDefine::RegisterComponents();
    RegisterDialogComponents();
    LoadingPresenter::Register();
    MainViewController::Register();
    RegisterSettingComponents();
    ResultViewController::Register();
    SplashPresenter::Register();
    StartupSequence::LoadTextsOnce();
    RegisterSearchComponents();
    Korvo::Game::PlayRoom::PlayRoomTexts::SetLookup(
        [](std::string_view key, std::string_view fallback) { return I18N::Text(key, fallback); });
    HttpFailureTranslator::Install();
    BeginnerGuiderHelper::SetJapaneseQuery([] { return LocalizationManager::Instance()->CurrentLang == Lang::JA; });
}

std::vector<CatalogueRow> GameFlow::Catalogue() {
    UseMyMusic();
    std::string why;
    if (!LoadCatalogueNow(why)) throw CatalogueError(why);
    std::vector<CatalogueRow> rows;
    for (const auto& song : SongsManager::Instance().audioModels) {
        const bool locked = song->restriction && song->restriction->unlockType != 0 && !song->restriction->unlockStatus;
        for (const auto& stage : SongsManager::SharedStages(song)) {
            if (!stage->stage) continue;
            CatalogueRow row;
            row.sid = stage->stage->sid.value_or("");
            row.aid = stage->stage->aid.value_or(song->aid.value_or(""));
            row.title = stage->stage->title.value_or("");
            row.artist = stage->stage->artist.value_or("");
            row.difficulty = stage->stage->difficulty;
            row.locked = locked;
            // The catalogue's own stage, so what a play records lands in the catalogue.
            row.stage = stage;
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::shared_ptr<StageModel> GameFlow::FindStage(const std::string& sid) {
    UseMyMusic();
    // A stage of My music is on the device: it plays without the server's catalogue.
    auto& songs = SongsManager::Instance();
    const auto cut = sid.rfind('_');
    if (cut != std::string::npos && Korvo::Game::MyMusicStore::IsSongId(sid.substr(0, cut))) {
        songs.RefreshMainSonglist();
        for (const auto& song : songs.audioModels)
            for (const auto& stage : SongsManager::SharedStages(song))
                if (stage->stage && stage->stage->sid == sid) return stage;
        return nullptr;
    }
    for (auto& row : Catalogue())
        if (row.sid == sid) return row.stage;
    return nullptr;
}

namespace {
// The server's start-up services (ids, time, configuration, crash reports) come before the first
// scene, as the splash will run them; a failure is logged and the scene opens all the same.
P::Task<void> BeginAfterStartup(std::shared_ptr<StageModel> stage) {
    // The event log first, so that what start-up reports is journaled and sent.
    Korvo::Game::Tracker::SetupLogger();
    try {
        co_await ServiceStartup::RunAsync();
    } catch (const std::exception& e) {
        P::Log::Warning(std::string("GameFlow >> start-up services failed: ") + e.what());
    }
    // The advertisements, once per process: the configuration's fetch (for the next launch),
    // the not-ready toast and the manager over the house-ad network.
    AdStartup::RunOnce();
    GameFlow::OpenFirstScene(std::move(stage));
}
} // namespace

void GameFlow::Begin(std::shared_ptr<StageModel> stage) {
    Korvo::Game::ABManager::Init();
    P::Spawn(BeginAfterStartup(std::move(stage)));
}

void GameFlow::Launch() {
    SceneHelper::Restart();
}

void GameFlow::OpenFirstScene(std::shared_ptr<StageModel> stage) {
    if (stage) {
        SceneHelper::ShowPlayRoom(std::move(stage), "home");
    } else if (!BeginnerGuiderHelper::Showed()) {
        SceneHelper::ShowGuiderRoom();
    } else {
        SceneHelper::ShowMainList();
    }
}

int GameFlow::AttachControllers(Attached attached) {
    return P::SceneManager::Instance().AddActiveSceneChangedHandler(
        [attached = std::move(attached)](const std::string&, const std::string& next) {
            if (next != SceneHelper::kPlayRoom) return;
            P::Scene* scene = P::SceneManager::Instance().ActiveScene();
            if (scene == nullptr) return;
            for (size_t i = 0; i < scene->RootCount(); ++i) {
                P::Node* root = scene->RootAt(i);
                if (root->Name() != SceneHelper::kPlayRoom) continue;
                auto controller = root->AddComponent<GameStageController>();
                if (attached) attached(controller);
                return;
            }
        });
}

} // namespace Quorlin::App
