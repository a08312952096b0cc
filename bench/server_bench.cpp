// quorlin-server on loopback: the catalogue list and the event-log upload, a bounded number of
// requests each over one keep-alive client. Reports requests per second and the p99 latency.
#include "platform/crypto/Bytes.h"
#include "platform/crypto/Gzip.h"
#include "server/GameServer.h"
#include "services/RequestSignature.h"

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;
using Korvo::Netwrok::RequestSignature;

// Base of the uploaded events' own timestamps: event i of a batch gets kTs + i. The ts that is
// signed comes from the wall clock instead.
constexpr int64_t kTs = 1700000000000;

// Signed as the game signs: this request's method, path and body, now, with a salt of its own.
std::string SignedTarget(const char* method, const std::string& path, const std::string& udid,
                         const std::string& body = "") {
    // Shared by both benchmarks and not reset between them, so each request is signed with a salt
    // of its own. The plain counter relies on the calls coming from one thread.
    static uint32_t salt = 1;
    const int64_t now =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // The signature covers the path without its query, and the same now has to go into both the
    // signature and the ts parameter below.
    const std::string jms = RequestSignature::Sign(salt++, udid, RequestSignature::Utf16Length(udid), now,
                                                   RequestSignature::kDefaultSignatureConstant,
                                                   Korvo::Netwrok::SignedRequest{method, path, body});
    // path and udid are inserted without URL escaping, so callers must pass text that needs none,
    // such as "bench-device".
    return path + "?appname=Quorlin2&ts=" + std::to_string(now) + "&unique_device_id=" + udid + "&jms=" + jms;
}

// A 200-song catalogue (three stages each) in a scratch directory, the demo-sized case and more.
struct BenchServer {
    fs::path dir;
    Quorlin::Server::GameServer server;

    // The catalogue has to be on disk before Start is handed the directory, so everything is
    // written first. The process id in the directory name keeps two runs at the same time apart.
    BenchServer() {
        dir = fs::temp_directory_path() / ("quorlin-server-bench-" + std::to_string(::getpid()));
        fs::create_directories(dir / "files");
        Json items = Json::array();
        for (int i = 0; i < 200; ++i) {
            const std::string aid = "a" + std::to_string(i);
            Json song = {
                {"aid", aid}, {"genre", i % 5}, {"restriction", {{"unlock_type", i % 2}, {"unlock_status", false}}}};
            const char* names[] = {"easy", "normal", "hard"};
            // Song 7 at d = 2 becomes stage "a7-2" under "hard" with difficulty 3. The upload
            // benchmark refers to "a1-0", which this loop creates too.
            for (int d = 0; d < 3; ++d) {
                const std::string sid = aid + "-" + std::to_string(d);
                song[names[d]] = {
                    {"stage",
                     {{"sid", sid},
                      {"aid", aid},
                      {"title", "Song " + aid},
                      {"artist", "Artist"},
                      {"difficulty", d + 1},
                      {"hp", 100},
                      {"duration", 180000.0},
                      {"beatmap", {{"url", "files/" + sid + ".bpm"}, {"size", 4096}, {"md5", std::string(32, 'a')}}},
                      {"beatmap_data",
                       {{"url", "files/" + sid + ".bpmd"}, {"size", 3000000}, {"md5", std::string(32, 'b')}}},
                      {"cover", {{"urls", {"files/covers/" + aid + ".png"}}}}}}};
            }
            items.push_back(song);
        }
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the server starts.
        std::ofstream(dir / "catalogue.json") << Json({{"items", items}, {"filters", Json::array()}}).dump();
        Quorlin::Server::GameServerConfig config;
        config.contentDir = dir;
        // An empty callback keeps request logging out of the measured latency.
        config.requestLog = [](const std::string&) {};
        config.maxEventsPerDevicePerDay = 1u << 20; // one device sends every upload here
        server.Start(config);
    }
    // The server is stopped first, so its content directory is not deleted while it still runs.
    ~BenchServer() {
        server.Stop();
        fs::remove_all(dir);
    }
};

// Built on first use and then shared by both benchmarks. They call it while creating their client,
// ahead of the timed loop, so the start-up cost is not measured.
BenchServer& Server() {
    static BenchServer s;
    return s;
}

// Sorts the caller's samples in place and picks percentiles by index: 2000 samples give index 1000
// for p50 and 1980 for p99. Without samples no counter is set.
void ReportLatency(benchmark::State& state, std::vector<double>& ms) {
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
    // kIsRate divides the number of samples by the measured time, which leaves out the paused
    // stretches.
    state.counters["req_per_s"] = benchmark::Counter(static_cast<double>(ms.size()), benchmark::Counter::kIsRate);
}

// One client serves the whole loop. It connects on its first request, so that sample also holds
// the connection set-up and the later ones reuse the connection.
void BM_StageList(benchmark::State& state) {
    httplib::Client client("127.0.0.1", Server().server.Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true); // as the game's HTTP client does
    std::vector<double> ms;
    for (auto _ : state) {
        // Signing is client work, so it is kept out of the library's timer as well as the t0
        // sample.
        state.PauseTiming();
        const std::string target = SignedTarget("GET", "/quorlin/stage/list", "bench-device");
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        auto res = client.Get(target, {{"Accept-Encoding", state.range(0) ? "gzip" : "identity"}});
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        // An empty res means the transport failed, so it is tested before the status is read.
        // SkipWithError does not leave the loop by itself, hence the break.
        if (!res || res->status != 200) {
            state.SkipWithError("list failed");
            break;
        }
        benchmark::DoNotOptimize(res->body.size());
    }
    ReportLatency(state, ms);
}

void BM_EventUpload(benchmark::State& state) {
    httplib::Client client("127.0.0.1", Server().server.Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true); // as the game's HTTP client does
    std::vector<double> ms;
    // Runs on across batches: the first sends log-0 to log-100, the second starts at log-101.
    int64_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // One full batch as the game sends it: 101 events, fresh log ids so every row is stored.
        Json data = Json::array();
        for (int i = 0; i < 101; ++i) {
            data.push_back({{"log_id", "log-" + std::to_string(next++)},
                            {"label", "enter"},
                            {"session_id", "s"},
                            {"is_active", true},
                            {"event", "end_page"},
                            {"timestamp", kTs + i},
                            {"extra", {{"aid", "a1"}, {"sid", "a1-0"}, {"progress", 40}}}});
        }
        const auto gz = Quorlin::Platform::Gzip::Compress(
            Quorlin::Platform::AsBytes(Json({{"data", data}, {"header", {{"appname", "Quorlin2"}}}}).dump()));
        const std::string body = Quorlin::Platform::ToString(gz);
        // The signature covers the body as sent, so signing has to follow compression and use the
        // same gzip bytes that Post gets.
        const std::string target = SignedTarget("POST", "/service/log/event", "bench-device", body);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        auto res = client.Post(target, {{"Content-Encoding", "gzip"}}, body, "application/json;charset=utf-8");
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        if (!res || res->status != 200) {
            state.SkipWithError("upload failed");
            break;
        }
    }
    ReportLatency(state, ms);
}

} // namespace

// Arg 0: an uncompressed answer (the game's client asks for none); 1: a gzip one.
BENCHMARK(BM_StageList)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMillisecond)->UseRealTime();
// The fixed count bounds the stored rows: 500 batches of 101 events make 50500, well below the
// 1048576 per device that BenchServer allows.
BENCHMARK(BM_EventUpload)->Iterations(500)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
