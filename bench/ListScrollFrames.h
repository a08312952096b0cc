#pragma once
// The measured part of the list-scrolling benchmarks: a step scrolls a recycling list 12 px
// down (back to the top at its end), runs one engine frame and builds its draw list; after a
// warm-up the timed iterations report the frame times, the allocations and what the frames held.
// Counters: median_us, p99_us, allocs_per_frame, engine_allocs_per_frame (the engine frame
// alone, without the draw list), live_rows, draw_commands, views_built.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "platform/backends/sdl/DrawList.h"
#include "platform/engine/RecyclingListView.h"
#include "platform/engine/ScrollArea.h"
#include "tests/support/CountingNew.h"
#include "tests/support/Percentile.h"

namespace QuorlinBench {

// `frame` runs one engine frame (the caller's clock and loop); `warmFrames` steps come before
// the timed ones, so every view is built and the caches are filled.
inline void MeasureListScroll(benchmark::State& state, Quorlin::Platform::RecyclingListView& list,
                              const std::function<void()>& frame, int warmFrames = 120) {
    using QuorlinTest::Allocations;
    Quorlin::Platform::DrawListBuilder builder;
    std::vector<Quorlin::Platform::DrawCommand> commands;
    long frameAllocations = 0;
    auto step = [&] {
        const float max = list.Scroll()->MaxOffset().y;
        const float y = list.Scroll()->ScrollOffset().y + 12.0f;
        list.Scroll()->SetScrollOffset({0, y > max ? 0.0f : y});
        const long before = Allocations();
        frame();
        frameAllocations += Allocations() - before;
        commands = builder.Build();
    };
    for (int i = 0; i < warmFrames; ++i)
        step();
    // The per-frame figures are of the timed frames alone.
    frameAllocations = 0;

    std::vector<double> times;
    times.reserve(static_cast<size_t>(state.max_iterations));
    long allocations = 0;
    double live = 0, drawn = 0;
    for (auto _ : state) {
        const long before = Allocations();
        const auto t0 = std::chrono::steady_clock::now();
        step();
        const auto t1 = std::chrono::steady_clock::now();
        allocations += Allocations() - before;
        times.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        live += static_cast<double>(list.LiveRowCount());
        drawn += static_cast<double>(commands.size());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["median_us"] = QuorlinTest::Percentile(times, 0.5);
    state.counters["p99_us"] = QuorlinTest::Percentile(times, 0.99);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / n;
    state.counters["engine_allocs_per_frame"] = static_cast<double>(frameAllocations) / n;
    state.counters["live_rows"] = live / n;
    state.counters["draw_commands"] = drawn / n;
    state.counters["views_built"] = static_cast<double>(list.CreatedViewCount());
}

} // namespace QuorlinBench
