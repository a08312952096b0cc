#pragma once
// The content store of the loopback test servers: named files, safe to change from the test
// while the server thread serves them, published at /content/<name> (404 when absent).
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include <httplib.h>

namespace Quorlin::Testing {

class ContentFileStore {
public:
    void Set(const std::string& name, std::string body) {
        std::lock_guard lock(_mutex);
        _files[name] = std::move(body);
    }

    std::optional<std::string> Get(const std::string& name) const {
        std::lock_guard lock(_mutex);
        auto it = _files.find(name);
        if (it == _files.end()) return std::nullopt;
        return it->second;
    }

    // Adds the /content/<name> route to `server`; the store must outlive the server.
    void Serve(httplib::Server& server) const {
        server.Get(R"(/content/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
            auto body = Get(req.matches[1]);
            if (!body) {
                res.status = 404;
                return;
            }
            res.set_content(*body, "application/octet-stream");
        });
    }

private:
    mutable std::mutex _mutex;
    std::map<std::string, std::string> _files;
};

} // namespace Quorlin::Testing
