// One whole engine frame of the loaded play room: everything FrameLoop::RunFrame does (timers,
// dispatch, finger delivery, the controller's spawn/move/recycle/judge step, every component's
// Update, tweens, the Late phase) on the headless backend, with a dense stream that keeps about
// 64 views on the stage.
//  - BM_EngineFrame/fingers:1 — an autoplay bot presses and lifts a finger for every cell, so
//    every frame judges, scores and pops the HUD up.
//  - BM_EngineFrame/fingers:0 — nobody plays: every cell is missed.
// Counters: median and 99th percentile of the frame times (µs) and heap allocations per frame,
// counted by replacing the global operator new.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "tests/support/CountingNew.h"
#include "tests/support/StreamPlayRoom.h"
#include "tests/support/Percentile.h"

namespace {

using QuorlinTest::Allocations;
using QuorlinTest::StreamPlayRoom;

using QuorlinTest::Percentile;

void BM_EngineFrame(benchmark::State& state) {
    const bool fingers = state.range(0) != 0;
    StreamPlayRoom room(fingers, 6000, 210.0, QUORLIN_ASSETS_DIR); // 200 s of stream
    auto* controller = room.Controller();
    if (controller == nullptr) {
        state.SkipWithError("no play room scene");
        return;
    }
    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    double visible = 0;
    long allocations = 0;
    for (auto _ : state) {
        room.StepFingers();
        const long before = Allocations();
        const auto t0 = std::chrono::steady_clock::now();
        room.RunFrame();
        const auto t1 = std::chrono::steady_clock::now();
        allocations += Allocations() - before;
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        visible += static_cast<double>(controller->visibleBeatmapObjs.size());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["median_us"] = Percentile(times, 0.5);
    state.counters["p99_us"] = Percentile(times, 0.99);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["visible"] = visible / n;
    state.counters["score"] = controller->ViewModel.Score;
}
// 9000 frames = 150 s of the stream from 16 s, inside the 200 s beatmap.
BENCHMARK(BM_EngineFrame)->Arg(1)->Arg(0)->ArgName("fingers")->Iterations(9000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
