#pragma once
// GET /common/remote_config: the remote configuration flags, editable in the content directory
// as "remote_config.json" (a JSON object, key to scalar value). The file is read on every request,
// so an edit is served at once; the game decides from its minimum fetch interval when to ask.
//
// Members are served as written: what a value of the wrong kind does is for the game's typed
// reads to decide, so only a member that is not a scalar is left out. A known flag of the wrong
// kind is served with a warning line. An absent file, one that is not a JSON object or is larger
// than kMaxFileBytes serves the built-in defaults, with a log line each time the file's state
// changes (not on every request).
#include <nlohmann/json.hpp>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>

namespace Quorlin::Server {

struct ServerContext;

class RemoteConfigRoute {
public:
    static constexpr const char* kPath = "/common/remote_config";
    static constexpr const char* kFileName = "remote_config.json";
    static constexpr std::uintmax_t kMaxFileBytes = 256u * 1024u;

    // `contentDir` empty: always the defaults.
    explicit RemoteConfigRoute(std::filesystem::path contentDir);
    // The server's content directory.
    explicit RemoteConfigRoute(const ServerContext& context);

    // The answer's data, and the same serialised in the file's order.
    nlohmann::ordered_json Data();
    std::string DataText();

    // The six flags in table order with their built-in values.
    static nlohmann::ordered_json Defaults();

private:
    void NoteOnce(const std::string& state, const std::string& message);

    std::filesystem::path _contentDir;
    std::mutex _mutex;
    std::string _lastState;
};

} // namespace Quorlin::Server
