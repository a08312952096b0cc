#pragma once
// The running game's inbox of deep links: a Unix socket "quorlin.sock" in the data directory
// (mode 0600, this user only), one link per connection, at most kMaxLinkBytes. Only links of the
// game's own scheme ("quorlin://") that parse as absolute URIs are handed on; anything else is
// logged and dropped. `quorlin open URL` is the sender.
#include "platform/core/UnixSocketListener.h"

#include <filesystem>
#include <functional>
#include <string>

namespace Quorlin::App {

class DeepLinkInbox {
public:
    static constexpr std::size_t kMaxLinkBytes = 4096;
    static constexpr const char* kSocketName = "quorlin.sock";
    static constexpr const char* kScheme = "quorlin://";

    // True for a link the game opens from outside: its scheme, within the cap, well formed.
    static bool Accepts(const std::string& url);
    static std::filesystem::path SocketPath(const std::filesystem::path& dataDir);

    // `onLink` runs on the main thread (posted through the dispatcher). Throws
    // Quorlin::Platform::UnixSocketError (another game is running on this data directory).
    void Start(const std::filesystem::path& dataDir, std::function<void(const std::string&)> onLink);
    void Stop();

private:
    Quorlin::Platform::UnixSocketListener _listener;
};

// `quorlin open URL`: hands the link to the game running on the data directory. 0 delivered,
// kOpenNoGame no game took it (the caller starts one with the link), 2 not a link of the game.
constexpr int kOpenNoGame = 1;
int RunOpen(const std::vector<std::string>& args, const std::filesystem::path& dataDir, std::ostream& out,
            std::ostream& err);

} // namespace Quorlin::App
