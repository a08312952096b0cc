// The main list as a player scrolls it: the packaged MainRoom scene with a 500-song catalogue
// (every song with three difficulties, stars, tags and the locked/free buttons), scrolled at a
// steady 720 px/s from top to bottom. Each iteration is one whole engine frame (the screen's
// Update, the header's rings, the recycling list's layout and row rebinding, the sticky search
// bar) plus the draw list of the frame.
// Counters: median and 99th percentile of the frame times (µs), heap allocations per frame
// (counted by replacing the global operator new; engine_allocs_per_frame: the engine frame alone),
// live rows and draw commands per frame, row views ever built.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/ListScrollFrames.h"
#include "content/hub/BeginnerGuiderHelper.h"
#include "platform/core/AssetCatalogue.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Time.h"
#include "platform/core/Uuid.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"
#include "platform/engine/SceneManager.h"
#include "screens/LocalizationManager.h"
#include "screens/Setting.h"
#include "screens/SongsManager.h"
#include "screens/main/MainViewController.h"

namespace {

using namespace Quorlin::Platform;
using namespace Korvo::Game;

void FillCatalogue(size_t n) {
    auto& songs = SongsManager::Instance();
    songs.audioModels.clear();
    for (size_t i = 0; i < n; ++i) {
        auto song = std::make_shared<AudioModel>();
        song->aid = "aid-" + std::to_string(i);
        int d = 1;
        for (auto* slot : {&song->easy, &song->normal, &song->hard}) {
            StageModel stage;
            stage.stage = StageMetaModel{};
            stage.stage->aid = song->aid;
            stage.stage->sid = *song->aid + "-" + std::to_string(d);
            stage.stage->difficulty = d;
            stage.stage->title = "Song number " + std::to_string(i) + " with a longer title";
            stage.stage->artist = "Artist " + std::to_string(i % 37);
            if ((i + d) % 3 == 0) stage.achievement = Achievement{static_cast<int>((i * 7) % 101)};
            *slot = stage;
            ++d;
        }
        if (i % 2 == 1) song->restriction = RestrictionModel{1, i % 4 == 1};
        if (i % 5 == 0) song->subMark = SubMarkModel{1};
        songs.audioModels.push_back(std::move(song));
    }
    songs.RefreshMainSonglist();
}

void BM_MainListScroll(benchmark::State& state) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("quorlin-bench-mainlist-" + Uuid::NewString());
    fs::create_directories(dir);
    FrameLoop::Instance().Clear();
    Time::Reset();
    Engine::Instance().Reset();
    LayoutLoader::ClearCache();
    Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
    AssetCatalogue::Instance().SetRoot(QUORLIN_ASSETS_DIR);
    SettingsStore::Instance().Open(dir);
    Engine::Instance().Attach();
    RegisterSettingComponents();
    MainViewController::Register();
    LocalizationManager::Instance()->LoadLocalizedText("en");
    BeginnerGuiderHelper::SetShowed();
    FillCatalogue(500);

    int64_t frame = 0;
    auto advance = [&frame] {
        ++frame;
        Time::SetFrame(frame, static_cast<float>(static_cast<double>(frame) / 60.0), 1.0f / 60.0f);
        FrameLoop::Instance().RunFrame();
    };
    SceneManager::Instance().LoadScene("MainRoom");
    for (int i = 0; i < 3; ++i)
        advance();
    MainViewController* screen = MainViewController::Current();
    if (screen == nullptr) {
        state.SkipWithError("the main list did not open");
        return;
    }
    RecyclingListView* list = screen->scroller.Get();
    QuorlinBench::MeasureListScroll(state, *list, advance);
    Engine::Instance().Reset();
    FrameLoop::Instance().Clear();
    std::error_code ec;
    fs::remove_all(dir, ec);
}
// 9200 frames: the whole list (about 110,000 px) passes once at 12 px per frame.
BENCHMARK(BM_MainListScroll)->Iterations(9200)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
