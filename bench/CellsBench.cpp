// One play room frame of the cell lifecycle with about 64 views on the stage, half of them holds
// drawing their bodies: spawn, move, recycle and the miss refresh of untouched holds, at 120 Hz.
// Heap allocations per frame are counted by replacing operator new. The bookkeeping of judged
// cells (the rules' view model) is measured with and without, to keep the views' own share apart.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "platform/core/SettingsStore.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "playroom/rules/GameStageDataProvider.h"
#include "playroom/rules/GameStageViewModel.h"
#include "playroom/rules/PlayRoomContext.h"
#include "playroom/view/cells/BeatmapCellView.h"
#include "playroom/view/cells/CellLiveController.h"
#include "playroom/view/cells/CellPositionController.h"
#include "playroom/view/cells/CellStateController.h"
#include "playroom/view/cells/ICellStage.h"

namespace {
std::atomic<long> g_allocations{0};
}

void* operator new(std::size_t n) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

using namespace Korvo::Game;

namespace {

constexpr float kFrameMs = 1000.0f / 120.0f;
constexpr int32_t kSpacingMs = 33; // ~64 views on the stage at once
constexpr int kFrames = 40000;

class BenchStage : public ICellStage {
public:
    std::vector<BaseBeatmapCell*>& VisibleBeatmapObjs() override { return visible; }
    void AddBeatmapObj(BeatmapCellView& view) override {
        if (auto* node = view.GetNode()) {
            node->SetParent(cellNodes);
            node->SetLocalScale({1, 1, 1});
        }
    }
    GameStageViewModel* StageViewModel() override { return withBookkeeping ? &viewModel : nullptr; }
    Korvo::Game::CellLiveController* CellLiveController() override { return live.get(); }

    std::vector<BaseBeatmapCell*> visible;
    Quorlin::Platform::Node* cellNodes = nullptr;
    GameStageViewModel viewModel;
    std::unique_ptr<Korvo::Game::CellLiveController> live;
    bool withBookkeeping = true;
};

BeatmapModel StreamBeatmap() {
    BeatmapModel beatmap;
    beatmap.bpm = 120.0f;
    const int count = static_cast<int>(kFrames * kFrameMs / kSpacingMs) + 400;
    for (int i = 0; i < count; ++i) {
        BeatmapActionModel a;
        a.ts = 3000 + i * kSpacingMs;
        a.keyValue = i % 4;
        if (i % 2 == 1) {
            a.at = 2;
            a.duration = 200;
        }
        beatmap.actions.push_back(a);
    }
    beatmap.NumberActions();
    return beatmap;
}

void BM_CellLifecycleFrame(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "quorlin-cells-bench";
    std::filesystem::create_directories(dir);
    Quorlin::Platform::SettingsStore::Instance().Open(dir);
    // The once-per-device event is not what is measured.
    Quorlin::Platform::SettingsStore::Instance().SetInt(CellLiveController::kHasSentPlayed15sAFKey, 1);
    Quorlin::Platform::Engine::Instance().Reset();
    Quorlin::Platform::Engine::Instance().SetAssetsRoot(QUORLIN_CELL_TEMPLATES_DIR);

    FixedPlayRoomContext context;
    ScopedPlayRoomContext scope(&context);
    const BeatmapModel beatmap = StreamBeatmap();
    GameStageDataProvider provider(beatmap);
    auto stage = std::make_shared<BenchStage>();
    stage->withBookkeeping = state.range(0) != 0;
    stage->cellNodes = Quorlin::Platform::Node::Create("CellNodes");
    stage->visible.reserve(256);
    stage->live = std::make_unique<CellLiveController>(provider, stage);
    stage->live->PreRecycleCells();

    float p = 0.0f;
    auto frame = [&] {
        context.playingTime = p;
        stage->live->Update(p);
        CellPositionController::UpdateStage(stage->visible, p);
        CellStateController::Update(stage.get(), p);
        p += kFrameMs;
    };
    // Up to a full stage, with the pool grown to what the stream needs.
    while (p < 8000.0f) frame();

    double visible = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        frame();
        visible += static_cast<double>(stage->visible.size());
    }
    const long allocations = g_allocations.load() - before;
    state.counters["visible"] = visible / static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
    stage.reset();
    Quorlin::Platform::Engine::Instance().Reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_CellLifecycleFrame)->Arg(1)->Arg(0)->ArgName("bookkeeping")->Iterations(kFrames)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
