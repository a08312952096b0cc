// Decrypting a stage's music and parsing a catalogue answer: both sit on the path from tapping a
// song to the play room opening.
#include "content/fetch/DecryptorUtils.h"
#include "content/records/StageListData.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

using Korvo::Game::DecryptorUtils;

// Sealing happens once, before the loop, so the timed part is Decryptor alone. Both calls get the
// same file name because the key is derived from it.
void BM_DecryptMusic(benchmark::State& state) {
    const auto size = static_cast<std::size_t>(state.range(0));
    Quorlin::Platform::Bytes plain(size);
    // The low byte of i * 7 is kept, so i = 37 gives 259 and stores 3; the pattern repeats after
    // 256 bytes.
    for (std::size_t i = 0; i < size; ++i)
        plain[i] = static_cast<std::uint8_t>(i * 7);
    const auto sealed = DecryptorUtils::Encryptor("s-1.bpmd", plain);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecryptorUtils::Decryptor("s-1.bpmd", sealed));
    }
    // Throughput counts plain bytes: size is the length before sealing.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_DecryptMusic)->Arg(64 << 10)->Arg(5 << 20);

// Times the JSON parse and the conversion to StageListData together, with the argument as the
// number of items.
void BM_ParseCatalogue(benchmark::State& state) {
    nlohmann::json items = nlohmann::json::array();
    for (int i = 0; i < state.range(0); ++i) {
        nlohmann::json stage = {{"sid", "s-" + std::to_string(i)},
                                {"title", "Song"},
                                {"artist", "Artist"},
                                {"hp", 30},
                                {"duration", 180000.0},
                                {"difficulty", 2},
                                {"aid", "a"},
                                {"cover", {{"urls", {"http://127.0.0.1/c.png"}}}},
                                {"beatmap", {{"url", "http://127.0.0.1/s.bpm"}, {"md5", "0123"}, {"size", 10}}},
                                {"beatmap_data", {{"url", "http://127.0.0.1/s.bpmd"}, {"md5", "0123"}, {"size", 10}}}};
        // Item ids differ (a-0, a-1, ...), and each item carries just a "normal" stage.
        items.push_back({{"aid", "a-" + std::to_string(i)}, {"genre", 1}, {"normal", {{"stage", stage}}}});
    }
    // Dumped to text before the loop, so building the catalogue is not measured.
    const std::string text = nlohmann::json{{"items", items}}.dump();
    for (auto _ : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(text).get<Korvo::Game::StageListData>());
    }
}
BENCHMARK(BM_ParseCatalogue)->Arg(500);

} // namespace

BENCHMARK_MAIN();
