// What verifying a reported result costs the server: reading a replay file, and the whole
// verification of a gzip'd replay of a three-minute chart (decompress, read, check, play it again
// headless, compare). Counter `replays_per_s`: reports one verifying worker gets through.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/play/HeadlessPlay.h"
#include "app/play/ReplayVerification.h"
#include "platform/crypto/Gzip.h"
#include "playroom/replay/ReplayFile.h"

namespace {

namespace fs = std::filesystem;
using namespace Quorlin::Play;

// 720 cells over three minutes, every fifth a hold.
std::string ThreeMinuteBeatmap() {
    std::string json = R"({"bpm": 120, "actions": [)";
    for (int i = 0; i < 720; ++i) {
        if (i > 0) json += ", ";
        // With i from 0 to 719, cells start at 1000 ms and end at 180750 ms, 250 ms apart.
        const int ts = 1000 + i * 250;
        json += R"({"ts": )" + std::to_string(ts) + R"(, "key": )" + std::to_string(i % 4);
        // The first hold is i = 4 on key 0, the next i = 9 on key 1. A hold lasts 200 ms, so it
        // ends 50 ms before the next cell starts.
        if (i % 5 == 4) json += R"(, "duration": 200, "action_type": 2)";
        json += "}";
    }
    return json + "]}";
}

// The chart's path is kept beside the recording because verification is given the chart as a file,
// which must stay on disk while the benchmarks run.
struct Recorded {
    fs::path beatmap;
    Korvo::Replay::Replay replay;
    Korvo::Game::ResultSummary summary;
};

// The first call plays the whole chart by autoplay; the static local keeps the outcome, so both
// benchmarks work on the same recording. Call it before the timed loop, or that first play is
// measured too.
const Recorded& Record() {
    static const Recorded recorded = [] {
        Recorded r;
        r.beatmap = fs::temp_directory_path() / "quorlin_replay_bench.json";
        // The temporary stream is closed at the end of this statement, so the chart is fully
        // written before the play reads it.
        std::ofstream(r.beatmap, std::ios::binary) << ThreeMinuteBeatmap();
        PlayOptions o;
        o.beatmapPath = r.beatmap.string();
        o.headless = true;
        o.input = PlayOptions::Input::Autoplay;
        o.sid = "bench";
        const auto outcome = HeadlessPlay::Run(o, QUORLIN_ASSETS_DIR);
        r.replay = outcome.replay;
        r.summary = outcome.summary;
        return r;
    }();
    return recorded;
}

void BM_ReadReplay(benchmark::State& state) {
    const auto bytes = Korvo::Replay::ReplayFile::Encode(Record().replay);
    for (auto _ : state)
        benchmark::DoNotOptimize(Korvo::Replay::ReplayFile::Decode(bytes));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["events"] = static_cast<double>(Record().replay.events.size());
}
BENCHMARK(BM_ReadReplay);

void BM_VerifyThreeMinuteReplay(benchmark::State& state) {
    const auto& r = Record();
    const auto gzipped = Quorlin::Platform::Gzip::Compress(Korvo::Replay::ReplayFile::Encode(r.replay));
    ReplayToVerify report;
    report.gzipped = gzipped;
    report.sid = "bench";
    report.claimed = r.summary;
    report.beatmapPath = r.beatmap;
    for (auto _ : state) {
        const auto verdict = ReplayVerification::Verify(report, QUORLIN_ASSETS_DIR);
        // A rejected replay reports the run as an error with the verdict's reason, not as a
        // timing.
        if (!verdict.verified) state.SkipWithError(verdict.reason.c_str());
    }
    // Each iteration verifies one replay and kIsRate divides by the elapsed time: 100 iterations
    // in 2 s give 50.
    state.counters["replays_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["gzip_bytes"] = static_cast<double>(gzipped.size());
}
BENCHMARK(BM_VerifyThreeMinuteReplay)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
