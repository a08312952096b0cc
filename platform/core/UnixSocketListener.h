#pragma once
// A local message inbox: a Unix stream socket in a directory of the app's, which only the user
// who runs the app can use (the socket file has mode 0600 before it accepts anything, and the
// peer's user id is checked on every connection). Each connection carries one message of at most
// `maxMessageBytes`; a longer one is refused whole. Messages are handed to `onMessage` on the
// listener's own thread (post them to the main thread there).
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace Quorlin::Platform {

class UnixSocketError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class UnixSocketListener {
public:
    using MessageHandler = std::function<void(std::string message)>;

    UnixSocketListener() = default;
    ~UnixSocketListener();
    UnixSocketListener(const UnixSocketListener&) = delete;
    UnixSocketListener& operator=(const UnixSocketListener&) = delete;

    // Binds `path` (a stale socket file there is replaced; anything else there is an error) and
    // starts accepting. Throws UnixSocketError.
    void Start(const std::filesystem::path& path, std::size_t maxMessageBytes, MessageHandler onMessage);
    // Stops accepting, joins the thread and removes the socket file. Idempotent.
    void Stop();
    bool IsRunning() const { return _running; }

    // Sends one message to a listener at `path`; false when nobody listens there or the
    // message was not taken whole. Waits at most `timeoutMs` for each step.
    static bool Send(const std::filesystem::path& path, const std::string& message, int timeoutMs = 2000);

private:
    void Loop();
    void Serve(int fd);

    std::filesystem::path _path;
    std::size_t _maxBytes = 0;
    MessageHandler _onMessage;
    int _listenFd = -1;
    int _wakeFds[2] = {-1, -1};
    std::atomic<bool> _running{false};
    std::thread _thread;
};

} // namespace Quorlin::Platform
