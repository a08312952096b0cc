#pragma once
// The main list on the headless backend (60 fps virtual time): the packaged MainRoom scene and
// prefabs, a settings store of its own, and a loopback API host whose catalogue and unlock
// answers the test sets. The catalogue singleton starts empty for every test.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "content/hub/BeginnerGuiderHelper.h"
#include "content/hub/SceneHelper.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/AssetCatalogue.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/SettingsStore.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"
#include "screens/LocalizationManager.h"
#include "screens/Setting.h"
#include "screens/SongsManager.h"
#include "screens/main/MainViewController.h"
#include "screens/main/SongCellView.h"
#include "services/ServiceHooks.h"
#include "services/Tracker.h"
#include "tests/support/TestHttpServer.h"

namespace Korvo::Game::Testing {

namespace P = Quorlin::Platform;
using nlohmann::json;

inline json Stage(const std::string& aid, int difficulty, int progress = -1, const std::string& cover = "") {
    json meta = {{"sid", aid + "-" + std::to_string(difficulty)},
                 {"aid", aid},
                 {"difficulty", difficulty},
                 {"title", "Title " + aid},
                 {"artist", "Artist " + aid}};
    if (!cover.empty()) meta["cover"] = {{"urls", {cover}}};
    json stage = {{"stage", meta}};
    if (progress >= 0) stage["achievement"] = {{"top_progress", progress}};
    return stage;
}

class MainListTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        static std::atomic<int> serial{0};
        _dir = fs::temp_directory_path() /
               ("quorlin-mainlist-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // A folder left by a run that was stopped, under a process id now reused, starts afresh.
        fs::remove_all(_dir);
        fs::create_directories(_dir);
        // The packaged layouts, sprites and texts, and of the scenes only the main list and an
        // empty one to leave it for: a play the list starts is asked for, not loaded.
        const fs::path assets = QUORLIN_ASSETS_DIR;
        fs::create_directories(_dir / "assets" / "Scenes");
        for (const char* d : {"Prefabs", "Sprites", "Animations"})
            fs::create_directory_symlink(assets / d, _dir / "assets" / d);
        fs::copy(assets / "Localization", _dir / "assets" / "Localization", fs::copy_options::recursive);
        fs::copy_file(assets / "Scenes" / "MainRoom.json", _dir / "assets" / "Scenes" / "MainRoom.json");
        std::ofstream(_dir / "assets" / "Scenes" / "Elsewhere.json") << R"({"nodes": [{"name": "Canvas"}]})";
        server = std::make_unique<Quorlin::Testing::TestHttpServer>(
            [this](httplib::Server& s, Quorlin::Testing::TestHttpServer& self) {
                s.Get("/quorlin/stage/list", [this, &self](const httplib::Request&, httplib::Response& res) {
                    if (holdList) self.HoldUntilReleased();
                    std::lock_guard lock(_mutex);
                    res.status = 200;
                    res.set_content(listBody, "application/json");
                });
                s.Post("/quorlin/song/unlock", [this, &self](const httplib::Request& req, httplib::Response& res) {
                    if (holdUnlock) self.HoldUntilReleased();
                    std::lock_guard lock(_mutex);
                    unlockBodies.push_back(req.body);
                    res.status = unlockStatus;
                    res.set_content(unlockBody, "application/json");
                });
            });
        ASSERT_TRUE(server->Started());
        Korvo::Utility::ServiceHooks hooks;
        hooks.udid = [] { return std::string("udid-1"); };
        hooks.setting = [this](std::string_view key) -> std::optional<std::string> {
            if (key == "quorlin.api_host") return server->BaseUrl();
            return std::nullopt;
        };
        Korvo::Utility::ServiceHooks::Install(std::move(hooks));

        P::FrameLoop::Instance().Clear();
        backend = std::make_unique<P::HeadlessBackend>(60.0);
        P::Engine::Instance().Reset();
        P::LayoutLoader::ClearCache();
        P::Engine::Instance().SetAssetsRoot(_dir / "assets");
        P::AssetCatalogue::Instance().SetRoot(_dir / "assets");
        fs::create_directories(_dir / "data");
        P::SettingsStore::Instance().Open(_dir / "data");
        P::Engine::Instance().Attach();
        P::TouchInput::Instance().SetScreenSize({1080, 1920});
        P::TouchInput::Instance().SetCutOuts({});
        RegisterSettingComponents();
        MainViewController::Register();
        auto* lm = LocalizationManager::Instance();
        lm->CurrentLang = Lang::EN;
        lm->LoadLocalizedText("en");
        SceneHelper::Reset();
        SceneHelper::WatchSceneShownCount();
        BeginnerGuiderHelper::SetShowed();
        Tracker::SetEventLogSink([this](const LogEvent& e) { events.push_back(e); });

        auto& songs = SongsManager::Instance();
        songs.isLoading = false;
        songs.HasError = false;
        songs.audioModels.clear();
        songs.mainAudioModels = std::make_shared<AudioModelList>();
        songs.FetchedHandler.RemoveAllListeners();
        songs.FetchFailureHandler.RemoveAllListeners();
        songs.SetRecommendedSongAid("");
    }

    void TearDown() override {
        // A set-up that stopped early (its failure already reported) has no server or backend.
        if (server) server->Release();
        if (backend) backend->RunUntil([] { return !SongsManager::Instance().isLoading; }, 20'000'000);
        P::Engine::Instance().Reset();
        P::LayoutLoader::ClearCache();
        Tracker::ResetSinks();
        backend.reset();
        P::FrameLoop::Instance().Clear();
        server.reset();
        Korvo::Utility::ServiceHooks::Reset();
        SceneHelper::Reset();
        std::error_code ec;
        std::filesystem::remove_all(_dir, ec);
    }

    // Puts `items` in the catalogue as a finished load would.
    // The case's catalogue, as if already loaded. The screen's own refresh stays in flight until
    // the case ends: otherwise the (empty) served list could replace it in a slower build before
    // the case looks, and what a case sees would depend on the machine's speed.
    void Catalogue(const json& items) {
        holdList = true;
        auto& songs = SongsManager::Instance();
        songs.audioModels.clear();
        for (const auto& item : items)
            songs.audioModels.push_back(std::make_shared<AudioModel>(item.get<AudioModel>()));
        songs.RefreshMainSonglist();
    }
    void ServeList(const json& items) {
        std::lock_guard lock(_mutex);
        listBody = json{{"status", 1}, {"data", {{"items", items}}}, {"err_msg", ""}}.dump();
    }
    void ServeUnlock(const json& data, int httpStatus = 200, int envelopeStatus = 1) {
        std::lock_guard lock(_mutex);
        unlockStatus = httpStatus;
        unlockBody = json{{"status", envelopeStatus}, {"data", data}, {"err_msg", ""}}.dump();
    }

    // Opens the MainRoom scene and runs its first frames.
    MainViewController* OpenMainList() {
        P::SceneManager::Instance().LoadScene(SceneHelper::kMainRoom);
        backend->RunFrames(3);
        return MainViewController::Current();
    }
    // Leaves the main list for another scene.
    void Leave() {
        P::SceneManager::Instance().LoadScene("Elsewhere");
        backend->RunFrames(2);
    }
    P::Node* Row(MainViewController* screen, const std::string& aid) {
        P::Node* content = screen->scroller->ContentNode();
        return content ? content->Find(aid) : nullptr;
    }
    SongCellView* Cell(MainViewController* screen, const std::string& aid) {
        P::Node* row = Row(screen, aid);
        return row ? row->GetComponent<SongCellView>() : nullptr;
    }
    // Whether the event ("category_event", label) went out.
    bool Sent(const std::string& event, const std::string& label) const {
        for (const auto& e : events)
            if (e.event == event && e.label == label) return true;
        return false;
    }
    int Requests(const std::string& path) {
        int n = 0;
        for (const auto& r : server->Requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    // Runs frames until the request count of `path` reaches `count` and its answer was handled.
    bool RunUntilAnswered(const std::function<bool()>& done) { return backend->RunUntil(done, 20'000'000); }

    std::unique_ptr<P::HeadlessBackend> backend;
    std::unique_ptr<Quorlin::Testing::TestHttpServer> server;
    std::vector<LogEvent> events;
    std::mutex _mutex;
    std::string listBody = json{{"status", 1}, {"data", {{"items", json::array()}}}, {"err_msg", ""}}.dump();
    std::string unlockBody;
    std::vector<std::string> unlockBodies; // what the list sent, in order
    int unlockStatus = 200;
    std::atomic<bool> holdList{false};
    std::atomic<bool> holdUnlock{false};
    std::filesystem::path _dir;
};

} // namespace Korvo::Game::Testing
