/*
 * Spreads the sittings over worker threads and prints the merged figures. Each worker takes the
 * next player number from a shared counter, plays that sitting on its own connection, and repeats
 * until the numbers or the time run out. Workers record into separate LoadStats, which are merged
 * only after all threads have joined, so recording needs no lock.
 */
#include "tools/load/LoadRun.h"

#include "tools/load/LoadConnection.h"
#include "tools/load/PlayerSitting.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace Quorlin::Load {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kAddressesIn127_0 = 65024; // 127.0.0.2 .. 127.0.254.255

} // namespace

std::string LoadRun::SourceAddress(int index, int addresses) {
    const int n = addresses > 0 ? std::min(addresses, kAddressesIn127_0) : kAddressesIn127_0;
    const int k = index % n + 2;
    return "127.0." + std::to_string(k / 256) + "." + std::to_string(k % 256);
}

LoadResult LoadRun::Run(const LoadOptions& o) {
    LoadResult result;
    std::atomic<int> next{0};
    std::atomic<int> completed{0};
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.seconds));
    const int threads = std::min(o.concurrency, o.players);
    // Sized before any thread starts, since growing the vector would move elements that workers
    // are writing to.
    std::vector<LoadStats> stats(static_cast<std::size_t>(threads));
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            // The deadline is checked only between sittings, so one under way runs to its end.
            while (Clock::now() < deadline) {
                const int i = next++;
                if (i >= o.players) break;
                // Needs at least one server, or the remainder divides by zero; LoadOptions::Parse
                // reports an empty list as an error.
                const LoadTarget& server = o.servers[static_cast<std::size_t>(i) % o.servers.size()];
                // A connection of the player's own, from its own address, for its whole sitting.
                LoadConnection connection(server.host, server.port, SourceAddress(i, o.sourceAddresses), o.timeoutMs);
                PlayerSitting sitting(connection, stats[static_cast<std::size_t>(t)],
                                      "load-" + o.runId + "-" + std::to_string(i), o.signatureConstant,
                                      o.eventsPerUpload, static_cast<uint64_t>(i) * 7919u + 17u);
                if (sitting.Run()) ++completed;
            }
        });
    }
    for (auto& w : workers)
        w.join();
    // Taken after the joins, so it includes sittings that ran past the deadline, and the rates are
    // spread over that full time.
    result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const auto& s : stats)
        result.stats.Merge(s);
    // Workers that find no player left have still raised the counter: 100 players on 64 threads
    // can leave it at 164.
    result.sittings = std::min(next.load(), o.players);
    result.completed = completed.load();
    return result;
}

void LoadRun::Print(const LoadOptions& o, const LoadResult& r, std::ostream& out) {
    char line[256];
    std::snprintf(line, sizeof line, "players %d of %d (completed %d), concurrency %d, servers %zu, %.2f s\n",
                  r.sittings, o.players, r.completed, o.concurrency, o.servers.size(), r.seconds);
    out << line;
    std::snprintf(line, sizeof line, "%-12s %9s %10s %9s %9s %9s %7s\n", "endpoint", "requests", "req/s", "p50 ms",
                  "p99 ms", "max ms", "errors");
    out << line;
    for (const auto& l : r.stats.Summary()) {
        std::snprintf(line, sizeof line, "%-12s %9zu %10.1f %9.2f %9.2f %9.2f %7zu\n", l.endpoint.c_str(),
                      l.requests, r.seconds > 0 ? static_cast<double>(l.requests) / r.seconds : 0.0, l.p50, l.p99,
                      l.max, l.errors);
        out << line;
    }
    out << "errors " << r.stats.Errors() << "\n";
    for (const auto& e : r.stats.errorSamples)
        out << "  " << e << "\n";
}

} // namespace Quorlin::Load
