// What a player feels when typing into the search bar: one keystroke into the focused field (the
// whole catalogue of 500 songs folded and searched, the shown list replaced, the list's reload
// callback) plus the engine frame after it, on the headless backend with the packaged search bar.
//  - BM_SearchKeystroke — the typed text grows one letter a keystroke up to "sunlit road 25" and
//    starts again, so both wide and narrow searches are measured.
// Counters: median and 99th percentile of keystroke-plus-frame times (µs), songs shown.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/AssetCatalogue.h"
#include "platform/core/FrameLoop.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layout.h"
#include "platform/engine/Node.h"
#include "platform/engine/TextField.h"
#include "screens/SongsManager.h"
#include "screens/search/SearchView.h"
#include "tests/support/Percentile.h"

namespace {

using namespace Korvo::Game;
namespace P = Quorlin::Platform;

AudioModelRef MakeSong(size_t i) {
    static const char* kWords[] = {"Sunlit", "Road", "ヒカリ", "夏の空", "봄날", "Café", "Neon", "Tide"};
    auto song = std::make_shared<AudioModel>();
    song->aid = "s" + std::to_string(i);
    song->genre = static_cast<int>(i % 7) + 1;
    StageModel stage;
    stage.stage = StageMetaModel{};
    stage.stage->title = std::string(kWords[i % 8]) + " " + kWords[(i / 8) % 8] + " " + std::to_string(i);
    stage.stage->artist = std::string("Artist ") + kWords[(i / 3) % 8];
    song->normal = stage;
    song->keywords = std::vector<std::string>{"anime", "game", kWords[(i / 5) % 8]};
    return song;
}

void BM_SearchKeystroke(benchmark::State& state) {
    P::FrameLoop::Instance().Clear();
    P::HeadlessBackend backend(60.0);
    P::Engine::Instance().Reset();
    P::Engine::Instance().SetAssetsRoot(QUORLIN_ASSETS_DIR);
    P::AssetCatalogue::Instance().SetRoot(QUORLIN_ASSETS_DIR);
    P::Engine::Instance().Attach();
    RegisterSearchComponents();

    auto& songs = SongsManager::Instance();
    // The main list as a catalogue load leaves it.
    auto catalogue = std::make_shared<AudioModelList>();
    for (size_t i = 0; i < 500; ++i)
        catalogue->push_back(MakeSong(i));
    songs.mainAudioModels = catalogue;
    *songs.filterModels = {FilterModel::AllFilter()};

    P::Node* canvas = P::Node::Create("Canvas");
    auto* view = P::Instantiate(SearchView::kPrefab, canvas)->GetComponent<SearchView>();
    size_t reloads = 0;
    view->ReLoadData([&reloads] { ++reloads; });
    backend.RunFrame();
    view->LoadUIData();
    view->searchInputField->Focus();

    const std::string target = "sunlit road 25";
    size_t typed = 0;
    std::vector<double> times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (typed == target.size()) {
            view->searchInputField->SetText("");
            typed = 0;
        } else {
            P::TextField::Focused()->CommitText(target.substr(typed++, 1));
        }
        backend.RunFrame();
        times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(view->mainAudioModels);
    }
    state.counters["median_us"] = QuorlinTest::Percentile(times, 0.5);
    state.counters["p99_us"] = QuorlinTest::Percentile(times, 0.99);
    state.counters["reloads"] = static_cast<double>(reloads);

    P::Engine::Instance().Reset();
    songs.audioModels.clear();
    songs.filterModels->clear();
    songs.RefreshMainSonglist();
    P::FrameLoop::Instance().Clear();
}
BENCHMARK(BM_SearchKeystroke);

} // namespace

BENCHMARK_MAIN();
