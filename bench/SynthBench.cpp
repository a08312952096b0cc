// How long the content tool takes to make one song: rendering a two-minute song per style,
// and charting it at every difficulty.
#include <benchmark/benchmark.h>

#include <string>

#include "tools/synth/ChartGenerator.h"
#include "tools/synth/SongComposer.h"
#include "tools/synth/SongSynth.h"

using namespace Quorlin::Synth;

namespace {

// The benchmark argument is an index into this array, so DenseRange(0, 7) in both registrations
// must follow its length.
const char* const Styles[] = {"pop", "rock", "electro", "funk", "ballad", "chiptune", "drumnbass", "jazz"};

// The index is not checked and must be 0 to 7. Index 0 gives "style=pop; length=120; seed=7"; the
// fixed seed keeps the input the same from run to run.
SongDescription TwoMinutes(int64_t style) {
    return SongDescription::Parse(std::string("style=") + Styles[style] + "; length=120; seed=7");
}

void BM_RenderTwoMinuteSong(benchmark::State& state) {
    const SongDescription d = TwoMinutes(state.range(0));
    state.SetLabel(Styles[state.range(0)]);
    for (auto _ : state) {
        RenderedSong song = SongSynth::Render(d);
        benchmark::DoNotOptimize(song.pcm.data());
    }
}
BENCHMARK(BM_RenderTwoMinuteSong)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_ChartAllDifficulties(benchmark::State& state) {
    // The song is composed once, outside the timed loop, so an iteration measures three charts and
    // their conversion to JSON, not the composing.
    const SongScore score = SongComposer::Compose(TwoMinutes(state.range(0)));
    state.SetLabel(Styles[state.range(0)]);
    for (auto _ : state) {
        for (const auto d : {ChartDifficulty::Easy, ChartDifficulty::Normal, ChartDifficulty::Hard}) {
            std::string json = ChartGenerator::Generate(score, d).ToBeatmapJson();
            benchmark::DoNotOptimize(json.data());
        }
    }
}
BENCHMARK(BM_ChartAllDifficulties)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
