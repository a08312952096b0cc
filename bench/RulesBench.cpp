// The judge loop of one frame (four active lanes against the cells on the stage) and the build
// of a song's timeline. Heap allocations are counted and reported per iteration: the steady-state
// judge loop must not allocate.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "playroom/rules/GameStageDataProvider.h"
#include "playroom/rules/PlayRoomContext.h"
#include "playroom/rules/StageJsonParser.h"
#include "playroom/rules/StageJudge.h"

namespace {
std::atomic<long long> g_allocations{0};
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

class BenchCell : public BaseBeatmapCell {
public:
    explicit BenchCell(BaseBeatmapCellModel* m) : _m(m) {}
    BaseBeatmapCellModel* CellModel() const override { return _m; }

private:
    BaseBeatmapCellModel* _m;
};

// A dense chart: every 30 ms a cell, lanes cycling, every fourth cell a 600 ms hold.
BeatmapModel Chart(int count, int32_t start = 1000) {
    BeatmapModel b;
    b.bpm = 120.0f;
    for (int i = 0; i < count; ++i) {
        BeatmapActionModel a;
        a.ts = start + i * 30;
        a.keyValue = i % 4;
        if (i % 4 == 3) {
            a.at = 2;
            a.duration = 600;
        }
        b.actions.push_back(a);
    }
    b.NumberActions();
    return b;
}

struct Frame {
    explicit Frame(const BeatmapModel& beatmap) : provider(beatmap) {
        for (auto& m : provider.TimelineModels) {
            views.push_back(std::make_unique<BenchCell>(m.get()));
            cells.push_back(views.back().get());
        }
        context.hp = 100;
        viewModel.Refresh(&provider);
        for (int lane = 0; lane < 4; ++lane) {
            touches[lane].ResetDetailStatus();
            touches[lane].TouchBeganTs = 0.0;
            infos[lane] = TouchInfo{static_cast<GameDetailKeyType>(lane), TouchingPhase::Touching, &touches[lane]};
        }
    }
    void Judge(float t) {
        context.playingTime = t;
        for (auto& info : infos) StageJudge::JudgeLaneTouch(info.key, info, t, cells, viewModel, nullptr);
    }

    FixedPlayRoomContext context;
    GameStageDataProvider provider;
    std::vector<std::unique_ptr<BenchCell>> views;
    std::vector<BaseBeatmapCell*> cells;
    GameStageViewModel viewModel;
    StageTouch touches[4];
    TouchInfo infos[4];
};

// Steady state: four fingers down, 64 cells on the stage; each lane has struck its first cell
// (a tap, or a hold it is holding between checkpoints), so every frame walks all 64 cells and
// judges nothing new.
void BM_JudgeLoopSteady(benchmark::State& state) {
    Frame f(Chart(64));
    ScopedPlayRoomContext scope(&f.context);
    f.Judge(1000.0f);
    f.Judge(1090.0f);
    const float t = 1190.0f; // between the held holds' checkpoint windows
    f.Judge(t);
    const long long before = g_allocations.load();
    for (auto _ : state) {
        f.Judge(t);
        benchmark::ClobberMemory();
    }
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_JudgeLoopSteady);

// A played-through window: frames every 16 ms over 64 cells with a finger down on every lane,
// striking taps, holding holds and booking them; the stage is rebuilt (untimed) after each pass.
void BM_JudgeLoopPlaythrough(benchmark::State& state) {
    const BeatmapModel chart = Chart(64);
    auto f = std::make_unique<Frame>(chart);
    auto scope = std::make_unique<ScopedPlayRoomContext>(&f->context);
    float t = 770.0f;
    long long frames = 0;
    const long long before = g_allocations.load();
    long long rebuildAllocs = 0;
    for (auto _ : state) {
        f->Judge(t);
        // A finger lifted and put down again every 8 frames, so each lane keeps striking.
        if (++frames % 8 == 0) {
            for (auto& touch : f->touches) touch.ResetDetailStatus();
        }
        t += 16.0f;
        if (t > 3700.0f) {
            state.PauseTiming();
            const long long a = g_allocations.load();
            scope.reset();
            f = std::make_unique<Frame>(chart);
            scope = std::make_unique<ScopedPlayRoomContext>(&f->context);
            t = 770.0f;
            rebuildAllocs += g_allocations.load() - a;
            state.ResumeTiming();
        }
    }
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before - rebuildAllocs) /
                                                       static_cast<double>(state.iterations()));
}
BENCHMARK(BM_JudgeLoopPlaythrough);

void BM_TimelineBuild5000(benchmark::State& state) {
    const BeatmapModel chart = Chart(5000);
    for (auto _ : state) {
        GameStageDataProvider provider(chart);
        benchmark::DoNotOptimize(provider.NodeCount);
    }
}
BENCHMARK(BM_TimelineBuild5000)->Unit(benchmark::kMicrosecond);

void BM_ParseAndBuild5000(benchmark::State& state) {
    const BeatmapModel chart = Chart(5000);
    std::string text = R"({"total_time": 200000, "bpm": 120, "actions": [)";
    for (size_t i = 0; i < chart.actions.size(); ++i) {
        const auto& a = chart.actions[i];
        text += (i ? "," : "") + std::string(R"({"ts":)") + std::to_string(a.ts) + R"(,"node_type":0,"action_type":)" +
                std::to_string(a.at) + R"(,"transfer":0,"key":)" + std::to_string(a.keyValue) + R"(,"duration":)" +
                std::to_string(a.duration) + "}";
    }
    text += "]}";
    for (auto _ : state) {
        auto beatmap = StageJsonParser::ParseFromJsonString(text);
        GameStageDataProvider provider(*beatmap);
        benchmark::DoNotOptimize(provider.NodeCount);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseAndBuild5000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
