// The promise of the event log under kills: a game process sends a numbered stream of events
// through the real tracker, journal and signed API client while the test kills it with SIGKILL
// at random moments and restarts it, and kills and restarts the real quorlin-server (with its
// SQLite file) at random moments too. At the end every event whose Send returned is stored on
// the server exactly once, or was dropped by the log after its failed uploads.
//
// Seeded: QUORLIN_SOAK_SEED replays a run. The test prints the seed and the counts.
//
// The files live on a memory file system when there is one: a SIGKILL leaves the page cache
// alone, so what the kills test is the same, and thousands of syncs stay cheap.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "ChildProcess.h"
#include "server/ServerDatabase.h"

namespace EventLogTest {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Under the sanitizers every step is several times slower; the stream is the same size.
#if defined(__SANITIZE_ADDRESS__)
constexpr long long kEvents = 5000;
constexpr int kKills = 25;
#else
constexpr long long kEvents = 12000;
constexpr int kKills = 40;
#endif

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Complete lines only: a kill can leave the last one unfinished.
std::vector<std::string> Lines(const fs::path& path) {
    const std::string text = ReadFile(path);
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

void SleepMs(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

class SoakServer {
public:
    SoakServer(fs::path db, fs::path log) : _db(std::move(db)), _log(std::move(log)) {}

    // Starts on the port of the first start (a free one the first time). Returns false when the
    // server did not come up within its bound.
    bool Start() {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const std::size_t before = ReadFile(_log).size();
            _child = std::make_unique<ChildProcess>(
                QUORLIN_SERVER_EXE,
                std::vector<std::string>{"--host", "127.0.0.1", "--port", std::to_string(_port), "--db", _db.string(),
                                         // One device sends the whole soak: more than a day's quota.
                                         "--max-device-events-per-day", "1000000"},
                _log.string());
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            while (Clock::now() < deadline) {
                const std::string text = ReadFile(_log).substr(before);
                const std::string prefix = "listening on http://127.0.0.1:";
                if (auto at = text.find(prefix); at != std::string::npos && text.find('\n', at) != std::string::npos) {
                    _port = std::stoi(text.substr(at + prefix.size()));
                    return true;
                }
                int status = 0;
                if (_child->Exited(status)) break; // the port is still held by the last one
                SleepMs(5);
            }
            _child.reset();
            SleepMs(50);
        }
        return false;
    }

    void Stop(int signal) {
        if (_child) _child->Stop(signal);
        _child.reset();
    }

    int Port() const { return _port; }

private:
    fs::path _db;
    fs::path _log;
    int _port = 0;
    std::unique_ptr<ChildProcess> _child;
};

TEST(EventLogSoak, EveryEventWhoseSendReturnedIsStoredOnceAcrossKills) {
    const char* seedText = std::getenv("QUORLIN_SOAK_SEED");
    const uint32_t seed = seedText != nullptr ? static_cast<uint32_t>(std::strtoul(seedText, nullptr, 10)) : 20261224u;
    std::mt19937 rng(seed);
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

    std::error_code ec;
    const fs::path base = fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0
                              ? fs::path("/dev/shm")
                              : fs::temp_directory_path();
    const fs::path root = base / ("quorlin-soak-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "game");
    const fs::path acks = root / "acks.txt";
    const fs::path drops = root / "drops.txt";
    const fs::path db = root / "server.db";
    const std::string udid = "soak-device-" + std::to_string(seed);

    SoakServer server(db, root / "server.log");
    ASSERT_TRUE(server.Start());
    const std::string host = "http://127.0.0.1:" + std::to_string(server.Port());

    auto senderArgs = [&](long long first, long long count) {
        return std::vector<std::string>{"--data-dir", (root / "game").string(),
                                        "--api-host", host,
                                        "--udid",     udid,
                                        "--first",    std::to_string(first),
                                        "--count",    std::to_string(count),
                                        "--acks",     acks.string(),
                                        "--drops",    drops.string(),
                                        "--fps",      "0.5",
                                        "--pace-us",  "1000"};
    };
    auto ackedSeqs = [&] {
        std::set<long long> out;
        for (const auto& line : Lines(acks))
            out.insert(std::stoll(line));
        return out;
    };

    const auto began = Clock::now();
    int kills = 0;
    int serverRestarts = 0;
    long long next = 0;
    bool finished = false;
    while (kills < kKills && !finished) {
        const auto acked = ackedSeqs();
        if (static_cast<long long>(acked.size()) >= kEvents) break;
        const long long first = next;
        ChildProcess sender(SENDER_EXE, senderArgs(first, kEvents - static_cast<long long>(acked.size())),
                            (root / "sender.log").string());
        ASSERT_TRUE(sender.Started());
        const int window = uniform(5, 200);
        if (uniform(0, 99) < 40) {
            SleepMs(window / 2);
            server.Stop(uniform(0, 1) == 0 ? SIGKILL : SIGTERM);
            SleepMs(uniform(10, 150));
            ASSERT_TRUE(server.Start());
            ++serverRestarts;
            SleepMs(window / 2);
        } else {
            SleepMs(window);
        }
        int status = 0;
        if (sender.Exited(status)) {
            ASSERT_TRUE(WIFEXITED(status)) << ReadFile(root / "sender.log");
            finished = WEXITSTATUS(status) == 0;
        } else {
            sender.Stop(SIGKILL);
            ++kills;
        }
        // The number after the last acknowledged one may be in the journal without its
        // acknowledgement; never send it again under a new id.
        const auto now = ackedSeqs();
        next = std::max(first + 1, now.empty() ? 0 : *now.rbegin() + 2);
    }

    // The last launch: sends what is missing, uploads everything and quits cleanly.
    {
        const auto acked = ackedSeqs();
        const long long missing = std::max(0LL, kEvents - static_cast<long long>(acked.size()));
        ChildProcess sender(SENDER_EXE, senderArgs(next, missing), (root / "sender.log").string());
        ASSERT_TRUE(sender.Started());
        const int status = sender.Wait();
        ASSERT_TRUE(WIFEXITED(status)) << ReadFile(root / "sender.log");
        EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(root / "sender.log");
    }
    server.Stop(SIGTERM);

    // What the server holds, by (number, source).
    std::map<std::pair<long long, std::string>, int> stored;
    {
        Quorlin::Server::ServerDatabase database(db.string());
        for (const auto& row : database.Events(udid)) {
            const std::string label = row.label.value_or("");
            ASSERT_EQ(label.rfind("seq-", 0), 0u) << label;
            ++stored[{std::stoll(label.substr(4)), row.refer.value_or("own")}];
        }
    }
    // "seq-N SOURCE REASON": only events that used up their retries may be missing.
    std::set<std::pair<long long, std::string>> dropped;
    std::map<std::string, int> dropReasons;
    for (const auto& line : Lines(drops)) {
        std::istringstream fields(line);
        std::string label, source, reason;
        fields >> label >> source >> reason;
        ++dropReasons[reason];
        if (reason == "retries") dropped.insert({std::stoll(label.substr(4)), source});
    }

    const auto acked = ackedSeqs();
    long long lost = 0;
    long long duplicated = 0;
    long long storedOnce = 0;
    long long droppedCount = 0;
    for (long long seq : acked) {
        for (const std::string source : {"own", "analytics_sdk"}) {
            const auto it = stored.find({seq, source});
            const int count = it == stored.end() ? 0 : it->second;
            if (count == 1)
                ++storedOnce;
            else if (count > 1)
                ++duplicated;
            else if (dropped.contains({seq, source}))
                ++droppedCount;
            else
                ++lost;
        }
    }
    // Numbers sent but not acknowledged (killed in between) may arrive, but only once.
    for (const auto& [key, count] : stored) {
        if (!acked.contains(key.first) && count > 1) ++duplicated;
    }
    const auto seconds = std::chrono::duration<double>(Clock::now() - began).count();
    for (const auto& [reason, count] : dropReasons)
        std::printf("soak: %d drops for %s\n", count, reason.c_str());
    std::printf("soak: seed %u, %zu events acknowledged (%zu records), %d kills, %d server restarts, "
                "%lld stored once, %lld dropped after failed uploads, %lld lost, %lld duplicated, %.1f s\n",
                seed, acked.size(), acked.size() * 2, kills, serverRestarts, storedOnce, droppedCount, lost, duplicated,
                seconds);
    EXPECT_GE(static_cast<long long>(acked.size()), kEvents);
    EXPECT_GE(kills, kKills);
    EXPECT_EQ(lost, 0);
    EXPECT_EQ(duplicated, 0);
    if (!HasFailure()) fs::remove_all(root);
}

} // namespace
} // namespace EventLogTest
