/*
 * Answers test requests on a loopback port from a background thread, with routes that can also
 * delay, stall or cut off the reply. A hook ahead of routing records each request and posts an
 * event for it, then the matching handler replies. Held handlers and waiting tests share one mutex
 * and one condition variable: Release() frees the former, PostEvent() wakes the latter.
 */
#include "tests/support/TestHttpServer.h"

#include <nlohmann/json.hpp>

#include <chrono>

namespace Quorlin::Testing {
namespace {

constexpr auto kHoldBound = std::chrono::seconds(30);
constexpr auto kEventBound = std::chrono::seconds(20);

// The offset keeps the alphabet running across pieces: a piece starting at byte 1024 begins with
// 'k', since 1024 % 26 is 10.
std::string Filler(size_t n, size_t offset = 0) {
    std::string s(n, 'a');
    for (size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>('a' + (offset + i) % 26);
    return s;
}

} // namespace

TestHttpServer::TestHttpServer(Routes routes) {
    _server.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        r.target = req.target;
        for (const auto& p : req.params)
            r.params.insert(p);
        for (const auto& h : req.headers)
            r.headers.insert(h);
        r.body = req.body;
        {
            // The lock must end with this block, because PostEvent() takes the same non-recursive
            // mutex. Storing before posting means a test woken by the event finds the request in
            // Requests().
            std::lock_guard lock(_mutex);
            _requests.push_back(std::move(r));
        }
        PostEvent("request:" + req.path);
        return httplib::Server::HandlerResponse::Unhandled;
    });

    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        nlohmann::json j;
        j["method"] = req.method;
        j["path"] = req.path;
        auto q = req.target.find('?');
        j["query"] = q == std::string::npos ? "" : req.target.substr(q + 1);
        j["params"] = nlohmann::json::object();
        // A JSON object holds one value per key, so of a repeated parameter only the last one read
        // remains.
        for (const auto& [k, v] : req.params)
            j["params"][k] = v;
        j["headers"] = nlohmann::json::object();
        for (const auto& [k, v] : req.headers)
            j["headers"][k] = v;
        j["body"] = req.body;
        res.set_content(j.dump(), "application/json");
    };
    _server.Get("/echo", echo);
    _server.Post("/echo", echo);

    _server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.status = std::stoi(req.matches[1]);
        res.set_content("status " + std::string(req.matches[1]), "text/plain");
    });
    _server.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(Filler(std::stoul(req.matches[1])), "application/octet-stream");
    });
    _server.Get(R"(/slow/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const size_t chunks = std::stoul(req.matches[1]);
        res.set_chunked_content_provider("application/octet-stream", [chunks](size_t offset, httplib::DataSink& sink) {
            // The offset counts the bytes already sent. For /slow/2 the calls come at 0 and 1024,
            // and the one at 2048 gives sent = 2 and ends the body.
            const size_t sent = offset / 1024;
            if (sent >= chunks) {
                sink.done();
                return true;
            }
            if (sent > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::string piece = Filler(1024, offset);
            return sink.write(piece.data(), piece.size());
        });
    });
    _server.Get("/hang", [this](const httplib::Request&, httplib::Response& res) {
        HoldUntilReleased();
        res.set_content("late", "text/plain");
    });
    _server.Get(R"(/delay/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(_mutex);
        // After Release() the predicate is already true, so the answer comes without any delay.
        _cv.wait_for(lock, std::chrono::milliseconds(std::stoi(req.matches[1])), [this] { return _released; });
        res.set_content("delayed", "text/plain");
    });
    _server.Get("/drop", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(4096, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset >= 1024) return false; // drops the connection
            std::string piece = Filler(1024);
            return sink.write(piece.data(), piece.size());
        });
    });
    _server.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1 << 20, "application/octet-stream",
                                 [this](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset >= 16384) {
                                         // Posted before the hold, so a test waiting for "stall"
                                         // resumes while the transfer is still open and
                                         // incomplete.
                                         PostEvent("stall");
                                         HoldUntilReleased();
                                         return false;
                                     }
                                     std::string piece = Filler(16384);
                                     return sink.write(piece.data(), piece.size());
                                 });
    });
    _server.Get("/cached", [](const httplib::Request&, httplib::Response& res) {
        res.set_header("ETag", "\"v1-abc\"");
        res.set_header("Last-Modified", "Wed, 21 Oct 2015 07:28:00 GMT");
        res.set_header("Cache-Control", "max-age=3600, public");
        res.set_content("cached body", "text/plain");
    });
    _server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/echo"); });

    // Added after the built-in routes, and the first match wins, so a caller cannot replace a
    // built-in path. Port() is still 0 here.
    if (routes) routes(_server, *this);

    // Binding before the thread starts makes the port known when the constructor returns. If
    // binding fails, no thread starts and Started() is false.
    _port = _server.bind_to_any_port("127.0.0.1");
    if (_port > 0) {
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // stop() is ignored until the accept loop runs; wait for it so a short-lived server
        // can always be stopped.
        while (!_server.is_running())
            std::this_thread::yield();
    }
}

TestHttpServer::~TestHttpServer() {
    // Must come before the join, which would otherwise wait for a held handler to reach its 30 s
    // bound.
    Release();
    _server.stop();
    if (_thread.joinable()) _thread.join();
}

void TestHttpServer::Release() {
    {
        std::lock_guard lock(_mutex);
        // Nothing sets this back, so later calls to /hang answer at once.
        _released = true;
    }
    _cv.notify_all();
}

void TestHttpServer::HoldUntilReleased() {
    std::unique_lock lock(_mutex);
    _cv.wait_for(lock, kHoldBound, [this] { return _released; });
}

void TestHttpServer::PostEvent(const std::string& name) {
    {
        std::lock_guard lock(_mutex);
        ++_events[name];
    }
    _cv.notify_all();
}

bool TestHttpServer::WaitForEvent(const std::string& name, int count) {
    std::unique_lock lock(_mutex);
    // Counts are totals since construction and waiting does not use them up: to see a second
    // "request:/echo", pass count 2. Returns false after 20 s.
    return _cv.wait_for(lock, kEventBound, [&] { return _events[name] >= count; });
}

std::vector<RecordedRequest> TestHttpServer::Requests() {
    std::lock_guard lock(_mutex);
    return _requests;
}

} // namespace Quorlin::Testing
