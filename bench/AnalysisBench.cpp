// What the player feels of "Add your music": how well the analysis hears the beat and the
// notes (beat F-measure ±70 ms, onset F-measure ±50 ms on reference songs whose beats and
// onsets are known), and how long a song takes to analyse.
//
// Quality counters per style and variant: steady (the style's own tempo; funk and jazz swing,
// funk and drum'n'bass syncopate), tempo (speeds up by 12 % at 40 % of the song), noise (white
// noise at 8 % of full scale).
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "tools/analysis/EventMatching.h"
#include "tools/analysis/SongAnalyzer.h"
#include "tools/synth/ReferenceSong.h"

namespace {

using namespace Quorlin;

constexpr const char* Styles[] = {"pop", "rock", "electro", "funk", "ballad", "chiptune", "drumnbass", "jazz"};
constexpr const char* Variants[] = {"steady", "tempo", "noise"};

Synth::ReferenceSongRecipe SpecFor(int style, int variant, double seconds) {
    Synth::ReferenceSongRecipe recipe;
    recipe.description = Synth::SongDescription::Parse(std::string("style=") + Styles[style] +
                                                       "; seed=11; length=" + std::to_string(seconds));
    if (variant == 1) {
        recipe.tempoChangeMs = static_cast<int32_t>(seconds * 400.0);
        recipe.tempoFactor = 1.12;
    } else if (variant == 2) {
        recipe.noiseLevel = 0.08;
    }
    return recipe;
}

const Synth::ReferenceSong& SongFor(int style, int variant, double seconds) {
    static std::map<std::tuple<int, int, double>, Synth::ReferenceSong> cache;
    auto key = std::make_tuple(style, variant, seconds);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.emplace(key, Synth::ReferenceSongs::Render(SpecFor(style, variant, seconds))).first;
    return it->second;
}

void BM_AnalysisQuality(benchmark::State& state) {
    const int style = static_cast<int>(state.range(0));
    const int variant = static_cast<int>(state.range(1));
    const Synth::ReferenceSong& song = SongFor(style, variant, 60.0);
    Analysis::SongAnalysis result;
    for (auto _ : state) {
        result = Analysis::SongAnalyzer::Analyze(song.pcm, song.sampleRate, song.channels);
        benchmark::DoNotOptimize(result);
    }
    std::vector<double> onsets;
    for (const auto& o : result.onsets)
        onsets.push_back(o.ms);
    const auto beats = Analysis::MatchEvents(result.beatsMs, song.beatsMs, 70.0);
    const auto notes = Analysis::MatchEvents(onsets, song.onsetsMs, 50.0);
    state.counters["beatF"] = beats.FMeasure();
    state.counters["onsetF"] = notes.FMeasure();
    state.counters["onsetP"] = notes.Precision();
    state.counters["onsetR"] = notes.Recall();
    state.counters["bpm"] = result.bpm;
    state.SetLabel(std::string(Styles[style]) + "/" + Variants[variant]);
}

void QualityArgs(benchmark::internal::Benchmark* b) {
    for (int style = 0; style < 8; ++style) {
        for (int variant = 0; variant < 3; ++variant)
            b->Args({style, variant});
    }
}
BENCHMARK(BM_AnalysisQuality)->Apply(QualityArgs)->Unit(benchmark::kMillisecond)->Iterations(1);

// A four-minute song from decoded PCM to beats and onsets (the decoder's own time is in
// bench_audio).
void BM_AnalyzeFourMinutes(benchmark::State& state) {
    const Synth::ReferenceSong& song = SongFor(0, 0, 240.0);
    for (auto _ : state) {
        auto result = Analysis::SongAnalyzer::Analyze(song.pcm, song.sampleRate, song.channels);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_AnalyzeFourMinutes)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
