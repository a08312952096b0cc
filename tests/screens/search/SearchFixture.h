/*
 * Gives each test a search bar built from its prefab, with its own temporary assets and settings
 * folders and a reset engine. SetUp fills the shared SongsManager first, then creates the bar,
 * gives it a header and a reload callback, and loads its data after one frame. Tests type text and
 * advance virtual time, then read the bar's song list, node states, reload count and tracked
 * events. SongsManager and the engine are shared by the whole process, so TearDown has to empty
 * and reset them for the next test.
 */
#pragma once
// The search bar on the headless backend (60 fps virtual time): the packaged prefabs and tables,
// a "Canvas" holding the bar and a header row of the list it serves, and a small catalogue in the
// catalogue manager (two genres, one song marked new, an All, a genre and a tag filter).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "content/records/AudioModel.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/AssetCatalogue.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Uuid.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "screens/DialogComponents.h"
#include "screens/LocalizationManager.h"
#include "screens/Setting.h"
#include "screens/SongsManager.h"
#include "screens/search/SearchView.h"
#include "services/Tracker.h"

namespace Korvo::Game::Testing {

namespace P = Quorlin::Platform;

// Only the easy stage is filled, and it carries the title and artist. The aid and genre go on both
// the song and the stage, so aid is copied here, not moved. A tag of 0 or an empty keyword list
// leaves that optional field unset.
inline AudioModelRef MakeSong(std::string aid, std::string title, std::string artist, int genre, int tag = 0,
                              std::vector<std::string> keywords = {}) {
    auto song = std::make_shared<AudioModel>();
    song->aid = aid;
    song->genre = genre;
    StageModel stage;
    stage.stage = StageMetaModel{};
    stage.stage->aid = aid;
    stage.stage->title = std::move(title);
    stage.stage->artist = std::move(artist);
    stage.stage->genre = genre;
    song->easy = stage;
    if (tag) song->subMark = SubMarkModel{tag};
    if (!keywords.empty()) song->keywords = std::move(keywords);
    return song;
}

// The filters made in SetUp use type 1 with a genre and type 2 with a tag, passing 0 for the value
// that does not apply.
inline FilterModel MakeFilter(std::string id, int type, std::string title, int genre, int tag) {
    FilterModel f;
    f.id = std::move(id);
    f._type = type;
    f.title = std::move(title);
    f.genre = genre;
    f.tag = tag;
    return f;
}

class SearchViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // A new random name for each test keeps runs at the same time from sharing assets or
        // settings.
        _root = fs::temp_directory_path() / ("quorlin-search-" + P::Uuid::NewString());
        fs::create_directories(_root / "assets");
        fs::create_directories(_root / "data");
        const fs::path assets = QUORLIN_ASSETS_DIR;
        fs::copy(assets / "Prefabs", _root / "assets" / "Prefabs", fs::copy_options::recursive);
        fs::copy(assets / "Localization", _root / "assets" / "Localization", fs::copy_options::recursive);

        P::FrameLoop::Instance().Clear();
        _backend = std::make_unique<P::HeadlessBackend>(60.0);
        P::Engine::Instance().Reset();
        P::LayoutLoader::ClearCache();
        P::Engine::Instance().SetAssetsRoot(_root / "assets");
        P::AssetCatalogue::Instance().SetRoot(_root / "assets");
        P::SettingsStore::Instance().Open(_root / "data");
        P::Engine::Instance().Attach();
        // The component types are registered before the prefab is instantiated further down, so
        // that its SearchView can be created and found.
        RegisterDialogComponents();
        RegisterSettingComponents();
        RegisterSearchComponents();
        auto* lm = LocalizationManager::Instance();
        lm->CurrentLang = Lang::EN;
        // A fatal failure here leaves SetUp and skips the test body, but TearDown still runs.
        ASSERT_TRUE(lm->LoadLocalizedText("en"));
        // The sink captures this fixture, so TearDown removes it before anything else.
        Tracker::SetEventLogSink([this](const LogEvent& e) { events.push_back(e.event + "/" + e.label); });

        // Only "s2" has tag 1, and no song has genre 9, so the "g9" filter matches nothing. The
        // filters are assigned through the existing pointer, which keeps the same list object for
        // whoever already holds it.
        auto& songs = SongsManager::Instance();
        // The main list as a catalogue load leaves it (the bar reads nothing else).
        songs.mainAudioModels = std::make_shared<AudioModelList>(AudioModelList{
            MakeSong("s1", "Blue Sky", "Aoi", 1), MakeSong("s2", "Sunlit Road", "The Sunlit Band", 2, 1),
            MakeSong("s3", "ヒカリ", "Mika", 1, 0, {"anime"}), MakeSong("s4", "봄날의 노래", "하늘", 2)});
        *songs.filterModels = {FilterModel::AllFilter(), MakeFilter("g1", 1, "Pop", 1, 0),
                               MakeFilter("g2", 1, "Rock", 2, 0), MakeFilter("t1", 2, "New", 0, 1),
                               MakeFilter("g9", 1, "Jazz", 9, 0)};

        canvas = P::Node::Create("Canvas");
        cell = P::Node::Create("[Header]", canvas);
        cell->SetSize({1080, 770});
        header = P::Node::Create("Content", cell);
        header->SetAnchors({0, 0}, {1, 1});
        P::Node* made = P::Instantiate(SearchView::kPrefab, canvas);
        ASSERT_NE(made, nullptr);
        view = made->GetComponent<SearchView>();
        ASSERT_NE(view, nullptr);
        // The header and the reload callback are both in place before the first frame and before
        // LoadUIData.
        view->_mainHeader = header;
        view->ReLoadData([this] { ++reloads; });
        Frame();
        view->LoadUIData();
    }

    void TearDown() override {
        Tracker::SetEventLogSink({});
        auto& songs = SongsManager::Instance();
        // The source list is emptied before RefreshMainSonglist, so that the main list is rebuilt
        // from nothing and no song stays for the next test.
        songs.audioModels.clear();
        songs.filterModels->clear();
        songs.RefreshMainSonglist();
        // The engine is reset while the backend still exists; the backend is destroyed only
        // afterwards.
        P::Engine::Instance().Reset();
        P::LayoutLoader::ClearCache();
        _backend.reset();
        P::FrameLoop::Instance().Clear();
        // With an error code, a folder that cannot be deleted does not throw out of TearDown.
        std::error_code ec;
        std::filesystem::remove_all(_root, ec);
    }

    void Frame() { _backend->RunFrame(); }
    // The cast drops the fraction, so adding 0.5 rounds to the nearest frame: 0.33 s is 19.8
    // frames and runs 20, not 19.
    void Seconds(double s) { _backend->RunFrames(static_cast<int>(s * 60.0 + 0.5)); }

    // Returns the aids in the bar's current order, with "?" for a song that has none.
    std::vector<std::string> Shown() const {
        std::vector<std::string> aids;
        for (const auto& song : *view->mainAudioModels)
            aids.push_back(song->aid.value_or("?"));
        return aids;
    }
    P::Node* Bar(const char* path) const { return view->GetNode()->FindPath(path); }
    // A path that leads nowhere counts as inactive. This reads the node's own state, not that of
    // its parents.
    bool Active(const char* path) const {
        P::Node* n = Bar(path);
        return n && n->ActiveSelf();
    }
    void Type(const std::string& text) { view->searchInputField->SetText(text); }

    std::filesystem::path _root;
    std::unique_ptr<P::HeadlessBackend> _backend;
    // Plain pointers into the engine's scene: the fixture does not own these nodes, and they must
    // not be used once TearDown has reset the engine.
    P::Node* canvas = nullptr;
    P::Node* cell = nullptr;
    P::Node* header = nullptr;
    SearchView* view = nullptr;
    int reloads = 0;
    std::vector<std::string> events;
};

} // namespace Korvo::Game::Testing
