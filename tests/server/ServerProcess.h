/*
 * Lets a test start the real server and check its answers at the level of single bytes. A test
 * builds a ServerProcess, calls Listening first to learn the port from the opening output line,
 * and then opens a RawSocket on that port. Bounded waits compute a deadline from SteadyMs once and
 * count down to it. The free functions at the end take apart the text that ReadAnswer or
 * ReadToClose returned.
 */
#pragma once
// The built quorlin-server as a child process (its standard output on a pipe, ended by its
// process id), and raw loopback sockets to talk to it byte by byte.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace ServerTest {

// The steady clock does not jump when the system time is set, so deadlines hold. Only differences
// between two readings mean anything.
inline int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The child we started.
struct ServerProcess {
    // -1 means there is no child to kill or reap; Wait and WaitWithin put it back once the exit
    // status is collected.
    pid_t pid = -1;
    // Owned read end of the child's output; closing the stream closes the descriptor too.
    FILE* out = nullptr;
    int port = 0;

    // `args` leaves out the program name, which is put in front here. If the pipe cannot be made,
    // pid stays -1 and out stays null, so Listening returns false.
    explicit ServerProcess(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            // execv wants writable char pointers, so they point into `exe` and `copy`, which must
            // stay alive and unchanged until the call.
            std::vector<char*> argv;
            std::string exe = QUORLIN_SERVER_EXE;
            argv.push_back(exe.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy)
                argv.push_back(a.data());
            // The null ends the list for execv. That call returns only on failure, and _exit then
            // ends the child without running the test program's exit handlers.
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent has closed its write end by now; otherwise reading would never reach end of
        // file after the child is gone.
        out = ::fdopen(fds[0], "r");
    }
    // A copy would kill and reap the same child and close the same stream twice.
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Reads the first line and takes the port from it; false when it is not the listening line.
    bool Listening() {
        // Blocks until the child prints a line or closes its output, and uses that line up.
        const std::string first = Line();
        const std::string prefix = "listening on http://127.0.0.1:";
        if (first.rfind(prefix, 0) != 0) return false;
        port = std::stoi(first.substr(prefix.size()));
        return true;
    }

    // Returns an empty string at end of file as well as for a blank line. Text beyond 4095
    // characters comes back in the next call.
    std::string Line() {
        if (out == nullptr) return {};
        char buffer[4096];
        if (std::fgets(buffer, sizeof buffer, out) == nullptr) return {};
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }

    // Returns the raw wait status, to be read with WIFEXITED and its relatives. Call it only while
    // pid holds the child, since waitpid takes -1 as "any child".
    int Wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }

    // Polls for the exit until `boundMs` has passed; true (status set) when it exited.
    bool WaitWithin(int64_t boundMs, int& status) {
        const int64_t end = SteadyMs() + boundMs;
        while (SteadyMs() < end) {
            // WNOHANG gives 0 while the child still runs; the poll without descriptors is just a 5
            // ms sleep. After a time-out pid is kept, so the destructor still ends the child.
            if (::waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return true;
            }
            ::poll(nullptr, 0, 5);
        }
        return false;
    }

    ~ServerProcess() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out != nullptr) std::fclose(out);
    }
};

// One raw TCP connection to 127.0.0.1:port; every read waits at most its bound.
class RawSocket {
public:
    // A failed connect leaves _fd at -1, which Connected reports.
    explicit RawSocket(int port) {
        _fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(_fd);
            _fd = -1;
        }
    }
    ~RawSocket() {
        if (_fd >= 0) ::close(_fd);
    }
    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    bool Connected() const { return _fd >= 0; }

    bool Send(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to
            // a closed peer into an error instead of a SIGPIPE that would end the test program.
            const ssize_t n = ::send(_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads until the peer closes or `boundMs` passes.
    std::string ReadToClose(int64_t boundMs) {
        std::string all;
        // The deadline is fixed once, so a peer that trickles bytes cannot stretch it. Bytes
        // already held in _pending are not part of the result.
        const int64_t end = SteadyMs() + boundMs;
        while (true) {
            const int64_t left = end - SteadyMs();
            if (left <= 0) break;
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) break;
            char buffer[16384];
            const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
            // 0 is an orderly close and a negative value an error such as a reset; both count as
            // closed.
            if (n <= 0) {
                _closed = true;
                break;
            }
            all.append(buffer, static_cast<std::size_t>(n));
        }
        return all;
    }

    // Reads one answer (head and a Content-Length body, none for a HEAD) within `boundMs`;
    // empty on failure.
    std::string ReadAnswer(int64_t boundMs, bool headOnly = false) {
        const int64_t end = SteadyMs() + boundMs;
        while (true) {
            // The buffer is searched before the socket is read, so a second answer that came along
            // with the first is returned without waiting.
            const std::size_t headEnd = _pending.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                std::size_t length = 0;
                const std::string head = _pending.substr(0, headEnd);
                const std::size_t cl = Lower(head).find("\r\ncontent-length: ");
                // 18 is the length of the searched text, line break and trailing space included.
                // Lower keeps every position, so the offset also fits `head`. A HEAD answer may
                // announce a length without sending the body.
                if (cl != std::string::npos && !headOnly) length = std::stoul(head.substr(cl + 18));
                if (_pending.size() >= headEnd + 4 + length) {
                    std::string answer = _pending.substr(0, headEnd + 4 + length);
                    // What follows this answer stays for the next call.
                    _pending.erase(0, headEnd + 4 + length);
                    return answer;
                }
            }
            const int64_t left = end - SteadyMs();
            if (left <= 0) return {};
            pollfd p{_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) return {};
            char buffer[16384];
            const ssize_t n = ::recv(_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                _closed = true;
                return {};
            }
            _pending.append(buffer, static_cast<std::size_t>(n));
        }
    }

    // True when the peer has closed (seen by a read).
    bool Closed() const { return _closed; }

    // Changes ASCII letters only and keeps the length, which the offset arithmetic of its callers
    // needs.
    static std::string Lower(std::string text) {
        for (auto& c : text)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return text;
    }

private:
    int _fd = -1;
    bool _closed = false;
    std::string _pending;
};

// "HTTP/1.1 413 ..." -> 413; 0 when there is no status line.
inline int StatusOf(const std::string& answer) {
    // 12 is the nine characters of "HTTP/1.1 " plus three digits.
    if (answer.rfind("HTTP/1.1 ", 0) != 0 || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

inline std::string BodyOf(const std::string& answer) {
    const std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string{} : answer.substr(end + 4);
}

inline std::string HeaderOf(const std::string& answer, const std::string& name) {
    const std::string head = RawSocket::Lower(answer.substr(0, answer.find("\r\n\r\n")));
    const std::size_t at = head.find("\r\n" + RawSocket::Lower(name) + ": ");
    if (at == std::string::npos) return {};
    // The 4 covers the line break before the name and the ": " after it. In "HTTP/1.1 200
    // OK\r\nAllow: GET" the match is at 15, so the value starts at 15 + 4 + 5 = 24. It is cut from
    // `answer` to keep its original case.
    const std::size_t from = at + 4 + name.size();
    return answer.substr(from, answer.find("\r\n", from) - from);
}

} // namespace ServerTest
