// Per-frame costs of the core: draining posted work and finishing chains of awaited tasks.
#include "platform/core/FrameLoop.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Task.h"
#include "platform/core/Waits.h"

#include <benchmark/benchmark.h>

using namespace Quorlin::Platform;

namespace {

void BM_PostAndDrain(benchmark::State& state) {
    auto& dispatcher = MainThreadDispatcher::Instance();
    const auto count = state.range(0);
    int64_t sum = 0;
    for (auto _ : state) {
        // Each callback holds a reference to the local sum, so the queue is drained in the same
        // iteration, while sum is still alive.
        for (int64_t i = 0; i < count; ++i) dispatcher.Post([&sum, i] { sum += i; });
        dispatcher.Drain();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PostAndDrain)->Arg(16)->Arg(1024);

Task<int> Leaf(int v) {
    co_await NextFrame();
    co_return v;
}

// Only the innermost Leaf waits for a frame; each level above adds 1 to what it awaited. Chain(2)
// gives 1 + 1 + 1 = 3.
Task<int> Chain(int depth) {
    if (depth == 0) co_return co_await Leaf(1);
    co_return 1 + co_await Chain(depth - 1);
}

void BM_TaskChainOneFrame(benchmark::State& state) {
    const int depth = static_cast<int>(state.range(0));
    for (auto _ : state) {
        Task<int> t = Chain(depth);
        // There is one NextFrame wait whatever the depth, so a single frame has to finish the
        // whole chain before Result is read.
        FrameLoop::Instance().RunFrame();
        benchmark::DoNotOptimize(t.Result());
    }
    state.SetItemsProcessed(state.iterations() * (depth + 1));
}
BENCHMARK(BM_TaskChainOneFrame)->Arg(1)->Arg(32);

} // namespace

BENCHMARK_MAIN();
