#pragma once
// A loopback HTTP server for tests, with fault modes. It binds 127.0.0.1 on a free port when
// constructed and stops (releasing any held handler first) when destroyed.
//
// Built-in routes:
//   GET|POST /echo            JSON {method, path, query, params, headers, body} of the request
//   GET /status/<code>        answers with that status and the body "status <code>"
//   GET /bytes/<n>            n bytes ('a'..'z' repeating) with a Content-Length
//   GET /slow/<n>             n chunks of 1 KiB, a short pause between them, no Content-Length
//   GET /hang                 holds the answer until Release() (time-out tests)
//   GET /delay/<ms>           answers "delayed" after ms milliseconds (or at Release())
//   GET /drop                 announces 4096 bytes, sends 1024, then drops the connection
//   GET /stall                announces 1 MiB, sends 16 KiB, posts the event "stall", holds
//                             until Release(), then drops the connection
//   GET /cached               ETag, Last-Modified and Cache-Control headers
//   GET /redirect             302 to /echo
#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Quorlin::Testing {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::string target;                             // path and raw query as sent
    std::multimap<std::string, std::string> params; // decoded query parameters
    std::multimap<std::string, std::string> headers;
    std::string body;
};

class TestHttpServer {
public:
    // `routes` may add handlers of its own before the server starts.
    using Routes = std::function<void(httplib::Server&, TestHttpServer&)>;
    explicit TestHttpServer(Routes routes = {});
    ~TestHttpServer();
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    int Port() const { return _port; }
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(_port); }
    bool Started() const { return _port > 0; }

    // Lets every held handler (/hang, /delay, /stall) finish.
    void Release();
    // Blocks a handler until Release() or a generous bound, so a broken test cannot hang.
    void HoldUntilReleased();

    // Handlers post named events; tests wait for them instead of sleeping. Every request posts
    // "request:<path>" as it arrives.
    void PostEvent(const std::string& name);
    bool WaitForEvent(const std::string& name, int count = 1);

    std::vector<RecordedRequest> Requests();

private:
    httplib::Server _server;
    std::thread _thread;
    int _port = 0;
    std::mutex _mutex;
    std::condition_variable _cv;
    bool _released = false;
    std::map<std::string, int> _events;
    std::vector<RecordedRequest> _requests;
};

} // namespace Quorlin::Testing
