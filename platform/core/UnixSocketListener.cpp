/*
 * Runs a one-message-per-connection inbox on a Unix socket, with the matching sender. Start
 * prepares the socket file and launches a thread in Loop, which accepts one peer at a time and
 * lets Serve read it, pass the message on and answer with a one-byte receipt. Send plays the other
 * side: it writes, closes its writing half to mark the end, and waits for that receipt. Stop wakes
 * the thread through a pipe and joins it before releasing the descriptors.
 */
#include "platform/core/UnixSocketListener.h"

#include "platform/core/Log.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Quorlin::Platform {
namespace {

sockaddr_un AddressOf(const std::filesystem::path& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string text = path.string();
    // A length equal to the buffer is refused too, because the terminating null needs a byte: a
    // 108-byte sun_path holds at most 107 characters.
    if (text.empty() || text.size() >= sizeof(addr.sun_path))
        throw UnixSocketError("socket path is empty or too long: " + text);
    std::memcpy(addr.sun_path, text.c_str(), text.size() + 1);
    return addr;
}

// False on timeout, on error, and when poll reports only conditions that were not asked for. An
// interrupted wait starts again with the full timeout.
bool WaitFd(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    int rc;
    do {
        rc = ::poll(&p, 1, timeoutMs);
    } while (rc < 0 && errno == EINTR);
    return rc > 0 && (p.revents & events) != 0;
}

} // namespace

UnixSocketListener::~UnixSocketListener() {
    Stop();
}

void UnixSocketListener::Start(const std::filesystem::path& path, std::size_t maxMessageBytes,
                               MessageHandler onMessage) {
    if (_running) throw UnixSocketError("the listener is already running");
    const sockaddr_un addr = AddressOf(path);
    struct stat st {};
    // lstat does not follow links, so a symbolic link at the path counts as something other than a
    // socket and is left in place.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) throw UnixSocketError("not a socket, left alone: " + path.string());
        // A live listener answers a connection; only a dead one's file is replaced.
        if (Send(path, std::string(), 200)) throw UnixSocketError("another listener is running at " + path.string());
        ::unlink(path.c_str());
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw UnixSocketError(std::string("socket: ") + std::strerror(errno));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0) {
        // Saved before close, which may overwrite errno.
        const std::string why = std::strerror(errno);
        ::close(fd);
        throw UnixSocketError("bind " + path.string() + ": " + why);
    }
    // Before listen(): until then no one can connect, so no one ever reaches it with a wider mode.
    if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 16) != 0) {
        const std::string why = std::strerror(errno);
        ::close(fd);
        ::unlink(path.c_str());
        throw UnixSocketError("listen " + path.string() + ": " + why);
    }
    if (::pipe2(_wakeFds, O_CLOEXEC) != 0) {
        ::close(fd);
        ::unlink(path.c_str());
        throw UnixSocketError(std::string("pipe: ") + std::strerror(errno));
    }
    // Members are filled in only once each system call has succeeded, so a failed Start leaves the
    // listener stopped and able to be started again. The thread comes last because Loop reads
    // these members at once.
    _path = path;
    _maxBytes = maxMessageBytes;
    _onMessage = std::move(onMessage);
    _listenFd = fd;
    _running = true;
    _thread = std::thread([this] { Loop(); });
}

// Must not be called from the message handler: that runs on the very thread joined here.
void UnixSocketListener::Stop() {
    if (!_running) return;
    _running = false;
    const char b = 1;
    // Loop waits in poll with no timeout, so clearing the flag alone would not wake it.
    [[maybe_unused]] const auto n = ::write(_wakeFds[1], &b, 1);
    // The descriptors are closed only after the join, so Loop never polls a number that has been
    // closed or reused.
    if (_thread.joinable()) _thread.join();
    ::close(_listenFd);
    ::close(_wakeFds[0]);
    ::close(_wakeFds[1]);
    _listenFd = _wakeFds[0] = _wakeFds[1] = -1;
    ::unlink(_path.c_str());
}

void UnixSocketListener::Loop() {
    while (_running) {
        pollfd fds[2] = {{_listenFd, POLLIN, 0}, {_wakeFds[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[1].revents != 0) break;
        if ((fds[0].revents & POLLIN) == 0) continue;
        const int fd = ::accept4(_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        Serve(fd);
        ::close(fd);
    }
}

// Each early return leaves without a receipt; Loop then closes the connection and the sender's
// Send reports false.
void UnixSocketListener::Serve(int fd) {
    ucred peer{};
    socklen_t len = sizeof(peer);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &len) != 0 || peer.uid != ::getuid()) {
        Log::Tagged("UnixSocketListener", "refused a connection from another user");
        return;
    }
    // One message per connection, read to the peer's end within 2 s, so a silent or dribbling
    // peer holds the inbox up for a moment at most.
    std::string message;
    char buf[1024];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    while (true) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        // Waits only for what is left of the deadline: a peer that sends a byte after 1.5 s has
        // about 0.5 s for the rest, not a new 2 s.
        if (left <= 0 || !WaitFd(fd, POLLIN, static_cast<int>(left))) return;
        const ssize_t n = ::read(fd, buf, sizeof(buf));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        message.append(buf, static_cast<size_t>(n));
        // Tested after each chunk, so the buffer can pass the limit by at most one read of 1024
        // bytes before the message is dropped.
        if (message.size() > _maxBytes) {
            Log::Tagged("UnixSocketListener", "refused a message over " + std::to_string(_maxBytes) + " bytes");
            return;
        }
    }
    // The receipt follows the handler, so a sender that got it knows the message was taken.
    if (!message.empty() && _onMessage) _onMessage(std::move(message));
    // An empty message skips the handler yet is still acknowledged, which is what lets Start probe
    // for a live listener without delivering anything.
    const char ok = 'k';
    [[maybe_unused]] const auto w = ::send(fd, &ok, 1, MSG_NOSIGNAL);
}

bool UnixSocketListener::Send(const std::filesystem::path& path, const std::string& message, int timeoutMs) {
    sockaddr_un addr{};
    try {
        addr = AddressOf(path);
    } catch (const UnixSocketError&) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool ok = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) == 0;
    // A stream socket may take only part of the data, so the rest is offered again from where the
    // last send stopped. MSG_NOSIGNAL turns a vanished peer into an error instead of a SIGPIPE.
    for (size_t sent = 0; ok && sent < message.size();) {
        if (!WaitFd(fd, POLLOUT, timeoutMs)) {
            ok = false;
            break;
        }
        const ssize_t n = ::send(fd, message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            sent += static_cast<size_t>(n);
    }
    // Closing the writing half gives the listener its end of message; without it the listener
    // would read on until its deadline and send no receipt.
    if (ok) {
        ::shutdown(fd, SHUT_WR);
        char reply = 0;
        ok = WaitFd(fd, POLLIN, timeoutMs) && ::read(fd, &reply, 1) == 1 && reply == 'k';
    }
    ::close(fd);
    return ok;
}

} // namespace Quorlin::Platform
