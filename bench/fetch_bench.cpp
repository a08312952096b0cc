// Loading a cached stage: a beatmap of a three-minute song and its music (about 2.9 MB, 128 kbit/s)
// read from the file cache, decrypted and the beatmap parsed, against the bare AES-256-ECB
// decryption of the same bytes. The fetcher path runs through the coroutines and the worker
// handoffs of the headless backend, as the loader drives it.
#include "content/fetch/BeatmapFetcher.h"
#include "content/fetch/CacheManager.h"
#include "content/fetch/DecryptorUtils.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/DiskSpace.h"
#include "platform/crypto/Aes256Ecb.h"
#include "playroom/rules/StageJsonParser.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <filesystem>

namespace {

using namespace Korvo::Game;
using namespace Quorlin::Platform;
namespace fs = std::filesystem;

constexpr const char* kBeatmapMd5 = "00000000000000000000000000000bb1";
constexpr const char* kMusicMd5 = "00000000000000000000000000000bb2";

struct CachedStage {
    fs::path dir;
    Bytes beatmapFile;
    Bytes musicFile;
    StageModel stage;

    CachedStage() {
        dir = fs::temp_directory_path() / ("quorlin-bench-fetch-" + std::to_string(::getpid()));
        fs::create_directories(dir);
        CacheManager::SetPersistentDataPath(dir.string());
        // About 1400 notes over three minutes, a quarter of them holds.
        nlohmann::json actions = nlohmann::json::array();
        for (int i = 0; i < 1400; ++i) {
            actions.push_back({{"ts", 500 + i * 128}, {"node_type", 0}, {"action_type", i % 4 == 0 ? 2 : 1},
                               {"key", i % 4}, {"duration", i % 4 == 0 ? 400 : 0}, {"transfer", 0}});
        }
        const std::string beatmap = nlohmann::json{{"total_time", 180000}, {"bpm", 128}, {"actions", actions}}.dump();
        Bytes music(180 * 16000);
        for (size_t i = 0; i < music.size(); ++i)
            music[i] = static_cast<uint8_t>(i * 31 + (i >> 9));
        beatmapFile = DecryptorUtils::Encryptor("stage.bpm", AsBytes(beatmap));
        musicFile = DecryptorUtils::Encryptor("stage.bpmd", music);
        CacheManager::Write(kBeatmapMd5, "bpm", beatmapFile);
        CacheManager::Write(kMusicMd5, "bpmd", musicFile);
        stage.stage.emplace();
        stage.stage->sid = "bench";
        stage.stage->beatmap = RemoteLocationModel{"http://127.0.0.1:9/c/stage.bpm", 0, kBeatmapMd5};
        stage.stage->beatmapData = RemoteLocationModel{"http://127.0.0.1:9/c/stage.bpmd", 0, kMusicMd5};
    }
    ~CachedStage() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

CachedStage& Stage() {
    static CachedStage s;
    return s;
}

const Bytes& KeyOf(const char* name) {
    static std::map<std::string, Bytes> keys;
    auto& k = keys[name];
    if (k.empty()) k = ToBytes(DecryptorUtils::GetMD5Hash(name));
    return k;
}

void BM_LoadCachedStageThroughFetchers(benchmark::State& state) {
    CachedStage& s = Stage();
    HeadlessBackend backend{60.0};
    for (auto _ : state) {
        BeatmapFetcher bpm;
        BeatmapFetcher bpmd;
        auto beatmap = bpm.FetchBeatmap(s.stage, *s.stage.stage->beatmap);
        auto music = bpmd.FetchBPMDPath(s.stage, *s.stage.stage->beatmapData);
        backend.RunUntil([&] { return beatmap.IsDone() && music.IsDone(); }, 100);
        if (!beatmap.Result() || !music.Result()) state.SkipWithError("load failed");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (s.beatmapFile.size() + s.musicFile.size())));
}
BENCHMARK(BM_LoadCachedStageThroughFetchers)->Unit(benchmark::kMillisecond)->UseRealTime();

// Read, decrypt and parse on one thread, without the task machinery or the temporary music file.
void BM_LoadCachedStageDirect(benchmark::State& state) {
    CachedStage& s = Stage();
    for (auto _ : state) {
        auto beatmapBytes = CacheManager::Read(kBeatmapMd5, "bpm");
        auto musicBytes = CacheManager::Read(kMusicMd5, "bpmd");
        auto beatmap = StageJsonParser::Read(DecryptorUtils::DecryptorToString("stage.bpm", *beatmapBytes));
        Bytes music = DecryptorUtils::Decryptor("stage.bpmd", *musicBytes);
        benchmark::DoNotOptimize(beatmap);
        benchmark::DoNotOptimize(music.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (s.beatmapFile.size() + s.musicFile.size())));
}
BENCHMARK(BM_LoadCachedStageDirect)->Unit(benchmark::kMillisecond);

// Decryption alone as the content format defines it (AES, then the XOR), no file reads, no parse.
void BM_DecryptOnly(benchmark::State& state) {
    CachedStage& s = Stage();
    for (auto _ : state) {
        Bytes a = DecryptorUtils::Decryptor("stage.bpm", s.beatmapFile);
        Bytes b = DecryptorUtils::Decryptor("stage.bpmd", s.musicFile);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (s.beatmapFile.size() + s.musicFile.size())));
}
BENCHMARK(BM_DecryptOnly)->Unit(benchmark::kMillisecond);

// The bare primitive over the same bytes: the floor every other line is measured against.
void BM_RawAes256Ecb(benchmark::State& state) {
    CachedStage& s = Stage();
    const Bytes& k1 = KeyOf("stage.bpm");
    const Bytes& k2 = KeyOf("stage.bpmd");
    for (auto _ : state) {
        Bytes a = Aes256Ecb::Decrypt(s.beatmapFile, k1);
        Bytes b = Aes256Ecb::Decrypt(s.musicFile, k2);
        benchmark::DoNotOptimize(a.data());
        benchmark::DoNotOptimize(b.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (s.beatmapFile.size() + s.musicFile.size())));
}
BENCHMARK(BM_RawAes256Ecb)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
