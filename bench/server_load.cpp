// A bounded load run against quorlin-server on loopback, in the manner of wrk: C keep-alive
// connections spread over T threads (epoll), each sending its next request as soon as the
// previous answer is complete, for S seconds. Prints requests per second, p50/p99 latency and
// errors. With --slow N, N more connections dribble request heads a byte at a time (reconnecting
// when the server cuts them off), to show they do not slow the others.
//
//   bench_server_load --case list --connections 64 --seconds 5
//
// The server runs in this process with a demo-sized catalogue unless --port names one already
// running on 127.0.0.1. Not run by CI.
#include "server/GameServer.h"
#include "services/RequestSignature.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using Json = nlohmann::json;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Korvo::Netwrok::RequestSignature;

// connections is the total shared out among the threads, and slow comes on top of it. Port 0 means
// that main starts a server of its own.
struct Options {
    std::string kase = "list";
    int connections = 64;
    int threads = 4;
    double seconds = 5;
    int slow = 0;
    int port = 0;
};

// Wall-clock time for the signed ts. Latencies and the deadline use the steady Clock, which does
// not jump when the system time is set.
int64_t WallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Signed as the game signs, by one device per connection (as many players would).
std::string Target(const std::string& kase, uint32_t salt, const std::string& udid) {
    // A plain unsigned request for the one content file that WriteCatalogue creates.
    if (kase == "file") return "/files/s0-0.bpm";
    const std::string path = kase == "info" ? "/quorlin/stage/info" : "/quorlin/stage/list";
    const int64_t ts = WallMs();
    const std::string jms = RequestSignature::Sign(salt, udid, RequestSignature::Utf16Length(udid), ts,
                                                   RequestSignature::kDefaultSignatureConstant,
                                                   Korvo::Netwrok::SignedRequest{"GET", path, ""});
    std::string t = path + "?appname=Quorlin2&ts=" + std::to_string(ts) + "&unique_device_id=" + udid + "&jms=" + jms;
    // Added after signing, so the signature does not cover it. Song a3 is among the twelve of the
    // built-in catalogue; a server named with --port needs it as well.
    if (kase == "info") t += "&aid=a3";
    return t;
}

// Returns without waiting for the handshake. Worker learns from epoll when the socket can be
// written or has failed, and the caller has to close the descriptor.
int Connect(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr); // EINPROGRESS
    return fd;
}

// One connection with at most one request in flight. sent marks how much of out has left, in
// gathers the answer across reads, and started is set when the request is built, so the latency
// includes sending and, on a new connection, the handshake.
struct Conn {
    int fd = -1;
    std::string udid;
    std::string out;
    std::size_t sent = 0;
    std::string in;
    Clock::time_point started;
};

// Each worker fills its own Result, so no lock is needed; main reads them after the join. ms also
// holds the times of answers that were not 200.
struct Result {
    std::vector<double> ms;
    std::size_t errors = 0;
    std::size_t reconnects = 0;
};

// True once `in` holds a whole answer; `ok` is its status 200 (or 206/304).
bool Complete(std::string& in, bool& ok) {
    const std::size_t end = in.find("\r\n\r\n");
    if (end == std::string::npos) return false;
    std::size_t length = 0;
    std::string head = in.substr(0, end);
    for (auto& c : head)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The head was lowercased so that the header matches in either case, and the leading line
    // break ties the match to the start of a line. 18 is the length of the searched text. Without
    // the header, length stays 0 and the answer ends with its head.
    if (const std::size_t at = head.find("\r\ncontent-length: "); at != std::string::npos) {
        length = std::stoul(head.substr(at + 18));
    }
    // The 4 is the blank-line separator: with end = 100 and length = 50, 154 bytes must have
    // arrived. Until then in is left untouched for the next read.
    if (in.size() < end + 4 + length) return false;
    // The first 12 characters hold the protocol and the status code, so ok is true for HTTP/1.1
    // with status 200 alone.
    ok = in.compare(0, 12, "HTTP/1.1 200") == 0;
    in.erase(0, end + 4 + length);
    return true;
}

// Drives count connections from one thread until the deadline. Requests still in flight at that
// point are dropped without being counted.
void Worker(const Options& o, int port, int count, std::atomic<uint32_t>& salts, Clock::time_point until,
            Result& result) {
    const int ep = ::epoll_create1(EPOLL_CLOEXEC);
    std::vector<Conn> conns(static_cast<std::size_t>(count));
    // Prepares the next request but sends nothing; the EPOLLOUT branch does that. The shared
    // atomic counter gives each request a different salt across all workers.
    auto start = [&](Conn& c) {
        c.out = "GET " + Target(o.kase, salts++, c.udid) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        c.sent = 0;
        c.started = Clock::now();
    };
    for (std::size_t i = 0; i < conns.size(); ++i) {
        // The device id takes a number from the same counter, so no two connections share one.
        // With a single worker the first is "bench-1" and its first request uses salt 2.
        conns[i].udid = "bench-" + std::to_string(salts++);
        conns[i].fd = Connect(port);
        start(conns[i]);
        epoll_event ev{};
        ev.events = EPOLLIN | EPOLLOUT;
        // The event carries the index into conns, not the descriptor, so it still finds its Conn
        // after a reconnect has changed fd.
        ev.data.u64 = i;
        ::epoll_ctl(ep, EPOLL_CTL_ADD, conns[i].fd, &ev);
    }
    epoll_event events[256];
    char buffer[65536];
    while (Clock::now() < until) {
        // The 100 ms timeout lets the loop check the deadline even when no socket has anything to
        // report.
        const int n = ::epoll_wait(ep, events, 256, 100);
        for (int k = 0; k < n; ++k) {
            Conn& c = conns[events[k].data.u64];
            // send may take just part of the request; sent remembers how far it got and the next
            // EPOLLOUT continues from there.
            if (c.sent < c.out.size() && (events[k].events & EPOLLOUT)) {
                const ssize_t w = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
                if (w > 0) c.sent += static_cast<std::size_t>(w);
            }
            if (events[k].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) {
                ssize_t r;
                // Reads until the socket is drained. r is then 0 if the server closed the
                // connection, or negative if there is nothing more for now or an error occurred.
                while ((r = ::recv(c.fd, buffer, sizeof buffer, 0)) > 0)
                    c.in.append(buffer, static_cast<std::size_t>(r));
                bool ok = false;
                // Copied before Complete erases the answer from c.in, so that the error message
                // can still show it.
                const std::string answerStart = c.in.substr(0, 200);
                if (Complete(c.in, ok)) {
                    result.ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - c.started).count());
                    if (!ok) {
                        // The count belongs to this worker, so each thread prints its first bad
                        // answer and no further ones.
                        if (result.errors++ == 0) std::fprintf(stderr, "first error: %s\n", answerStart.c_str());
                    }
                    start(c);
                } else if (r == 0 || (events[k].events & (EPOLLHUP | EPOLLERR))) {
                    // Closed between answers (the server's requests-per-connection limit) or in the
                    // middle of one (an error): reconnect either way.
                    if (!c.in.empty()) ++result.errors;
                    ++result.reconnects;
                    ::epoll_ctl(ep, EPOLL_CTL_DEL, c.fd, nullptr);
                    ::close(c.fd);
                    // The connection keeps its device id. The request is built afresh with a new
                    // salt, and in is cleared so that half an answer is not taken for the start of
                    // the next one.
                    c.fd = Connect(port);
                    c.in.clear();
                    start(c);
                    epoll_event ev{};
                    ev.events = EPOLLIN | EPOLLOUT;
                    ev.data.u64 = events[k].data.u64;
                    ::epoll_ctl(ep, EPOLL_CTL_ADD, c.fd, &ev);
                }
            }
            // epoll is level-triggered here and an idle socket is nearly always writable, so
            // leaving EPOLLOUT on after the request is out would wake the loop without pause.
            if (c.sent >= c.out.size()) {
                epoll_event ev{};
                ev.events = EPOLLIN;
                ev.data.u64 = events[k].data.u64;
                ::epoll_ctl(ep, EPOLL_CTL_MOD, c.fd, &ev);
            } else {
                // Reached when part of the request is still unsent, and also right after start()
                // has set sent back to 0. Without EPOLLOUT here the next request would not go out.
                epoll_event ev{};
                ev.events = EPOLLIN | EPOLLOUT;
                ev.data.u64 = events[k].data.u64;
                ::epoll_ctl(ep, EPOLL_CTL_MOD, c.fd, &ev);
            }
        }
    }
    for (Conn& c : conns)
        ::close(c.fd);
    ::close(ep);
}

// Slow clients: each sends one more byte of a never-ending head every 200 ms.
void Slowloris(int port, int count, Clock::time_point until) {
    std::vector<int> fds;
    for (int i = 0; i < count; ++i)
        fds.push_back(Connect(port));
    while (Clock::now() < until) {
        for (int& fd : fds) {
            // EAGAIN means that the socket is still connecting or its buffer is full, so the
            // descriptor is kept and tried again in the next round.
            if (::send(fd, "G", 1, MSG_NOSIGNAL) < 0 && errno != EAGAIN && errno != EINPROGRESS) {
                ::close(fd);
                fd = Connect(port); // cut off by the server's deadline: come back
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    for (int fd : fds)
        ::close(fd);
}

// Writes the content directory for the in-process server and returns its path; main deletes it at
// the end.
fs::path WriteCatalogue() {
    const fs::path dir = fs::temp_directory_path() / ("quorlin-server-load-" + std::to_string(::getpid()));
    fs::create_directories(dir / "files");
    Json items = Json::array();
    // Demo-sized: twelve songs of three stages.
    for (int i = 0; i < 12; ++i) {
        const std::string aid = "a" + std::to_string(i);
        Json song = {
            {"aid", aid}, {"genre", i % 5}, {"restriction", {{"unlock_type", i % 2}, {"unlock_status", false}}}};
        const char* names[] = {"easy", "normal", "hard"};
        for (int d = 0; d < 3; ++d) {
            const std::string sid = "s" + std::to_string(i) + "-" + std::to_string(d);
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
            // Just stage s0-0 gets a real file, 4096 bytes long like the size in its entry. That
            // is the file --case file downloads.
            if (i == 0 && d == 0) std::ofstream(dir / "files" / (sid + ".bpm")) << std::string(4096, 'x');
        }
        items.push_back(song);
    }
    std::ofstream(dir / "catalogue.json") << Json({{"items", items}, {"filters", Json::array()}}).dump();
    return dir;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    // Options are read as name and value pairs, so a last name without a value is not looked at.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--case")
            o.kase = value;
        else if (name == "--connections")
            o.connections = std::stoi(value);
        else if (name == "--threads")
            o.threads = std::stoi(value);
        else if (name == "--seconds")
            o.seconds = std::stod(value);
        else if (name == "--slow")
            o.slow = std::stoi(value);
        else if (name == "--port")
            o.port = std::stoi(value);
        else {
            std::fprintf(stderr, "unknown option %s\n", name.c_str());
            return 2;
        }
    }
    // Checked up front because Target treats any name other than file and info as list.
    if (o.kase != "list" && o.kase != "info" && o.kase != "file") {
        std::fprintf(stderr, "--case list|info|file\n");
        return 2;
    }
    std::unique_ptr<Quorlin::Server::GameServer> server;
    fs::path dir;
    int port = o.port;
    // With --port this block is skipped: server stays null and dir empty, which the clean-up at
    // the end relies on.
    if (port == 0) {
        dir = WriteCatalogue();
        Quorlin::Server::GameServerConfig config;
        config.contentDir = dir;
        config.databasePath = (dir / "load.db").string(); // a file in WAL mode, as deployed
        config.requestLog = [](const std::string&) {};
        server = std::make_unique<Quorlin::Server::GameServer>();
        server->Start(config);
        port = server->Port();
    }
    // No more threads than connections, and at least one: 2 connections with 4 threads asked for
    // run on 2.
    const int threads = std::max(1, std::min(o.threads, o.connections));
    const auto until = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(o.seconds * 1000));
    std::atomic<uint32_t> salts{1};
    // Sized before the threads start, because each worker holds a reference to its element and
    // growing the vector would move them.
    std::vector<Result> results(static_cast<std::size_t>(threads));
    std::vector<std::thread> pool;
    std::thread slow;
    if (o.slow > 0) slow = std::thread([&] { Slowloris(port, o.slow, until); });
    const auto begin = Clock::now();
    for (int t = 0; t < threads; ++t) {
        // The remainder goes to the first threads: 10 connections on 4 threads give 3, 3, 2 and 2.
        const int count = o.connections / threads + (t < o.connections % threads ? 1 : 0);
        pool.emplace_back(
            [&, t, count] { Worker(o, port, count, salts, until, results[static_cast<std::size_t>(t)]); });
    }
    for (auto& t : pool)
        t.join();
    // Taken before the slow thread is joined, since that one may sleep up to 200 ms past the
    // deadline and would lower the reported rate.
    const double elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
    if (slow.joinable()) slow.join();
    std::vector<double> all;
    std::size_t errors = 0;
    for (auto& r : results) {
        all.insert(all.end(), r.ms.begin(), r.ms.end());
        errors += r.errors;
    }
    std::sort(all.begin(), all.end());
    // Index into the sorted samples: 200 of them at p = 0.50 give index 100. With no samples it
    // yields 0.
    auto pct = [&](double p) {
        return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(all.size() * p))];
    };
    std::printf("case=%s connections=%d slow=%d requests=%zu req/s=%.0f p50=%.2fms p99=%.2fms max=%.2fms errors=%zu\n",
                o.kase.c_str(), o.connections, o.slow, all.size(), static_cast<double>(all.size()) / elapsed, pct(0.50),
                pct(0.99), all.empty() ? 0.0 : all.back(), errors);
    // Stop comes before the removal, so the files are not deleted under a running server. Against
    // a server named by --port neither step applies.
    if (server) server->Stop();
    if (!dir.empty()) fs::remove_all(dir);
    return 0;
}
