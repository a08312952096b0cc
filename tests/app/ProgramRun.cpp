/*
 * Forks and execs a program, collects its two output streams through pipes until both end or the
 * bound passes, then reaps it and turns the wait status into a ProgramResult. The strings and
 * pointer arrays for execve are built first, so that after the fork the child only redirects its
 * descriptors and execs. The small helpers serve the callers: driver settings for the environment,
 * a search of the output for crash reports, and a text for failing checks.
 */
#include "ProgramRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace QuorlinAppTest {

std::string ProgramResult::Describe() const {
    std::string s = exited ? "exit " + std::to_string(status) : "signal " + std::to_string(signal);
    if (timedOut) s += " (killed at the bound)";
    return s + "\n--- stdout\n" + out.substr(0, 4000) + "\n--- stderr\n" + err.substr(0, 8000);
}

std::map<std::string, std::optional<std::string>> DummyDrivers() {
    return {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
}

bool HasSanitizerReport(const std::string& text) {
    for (const char* marker : {"AddressSanitizer", "LeakSanitizer", "UndefinedBehaviorSanitizer",
                               "runtime error:", "Segmentation fault", "terminate called"})
        if (text.find(marker) != std::string::npos) return true;
    return false;
}

ProgramResult RunProgram(const ProgramOptions& options) {
    ProgramResult result;
    int outPipe[2], errPipe[2];
    // Close-on-exec leaves the program only the copies dup2 makes, which lose that flag. A stray
    // write end would keep a stream from ending. If a pipe cannot be made, exited stays false and
    // err holds the reason.
    if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) {
        result.err = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    // The environment is built before the fork: the child only execs.
    std::map<std::string, std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string kv = *e;
        // Only the first '=' splits, so A=b=c gives the name A and the value b=c.
        const size_t eq = kv.find('=');
        if (eq != std::string::npos) env[kv.substr(0, eq)] = kv.substr(eq + 1);
    }
    for (const auto& [k, v] : options.env) {
        if (v)
            env[k] = *v;
        else
            env.erase(k);
    }
    std::vector<std::string> envStrings;
    for (const auto& [k, v] : env)
        envStrings.push_back(k + "=" + v);
    // Pointers are taken only once envStrings is complete, as a later push_back could move the
    // strings and leave them dangling.
    std::vector<char*> envp;
    for (auto& s : envStrings)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = options.exe.empty() ? std::string(QUORLIN_EXE) : options.exe;
    std::vector<std::string> argStrings = options.args;
    std::vector<char*> argv{exe.data()};
    for (auto& a : argStrings)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t pid = ::fork();
    // A failed exec shows up as an ordinary exit with status 127.
    if (pid == 0) {
        ::dup2(outPipe[1], STDOUT_FILENO);
        ::dup2(errPipe[1], STDERR_FILENO);
        const int null = ::open("/dev/null", O_RDONLY);
        if (null >= 0) ::dup2(null, STDIN_FILENO);
        ::execve(exe.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + options.bound;
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    // Both pipes are polled together, so a child that fills one cannot block while the other is
    // being read.
    while (fds[0].fd >= 0 || fds[1].fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        if (left <= 0) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            break;
        }
        // On a timeout no revents are set, so the next turn sees the deadline passed and kills the
        // child.
        const int ready = ::poll(fds, 2, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        char buffer[4096];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                fds[i].fd = -1; // end of the stream (poll skips negative descriptors)
                continue;
            }
            (i == 0 ? result.out : result.err).append(buffer, static_cast<size_t>(n));
            // The callback gets all of standard error so far, not just the new chunk.
            if (i == 1 && options.onError) options.onError(result.err, pid);
        }
    }
    ::close(outPipe[0]);
    ::close(errPipe[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.exited = WIFEXITED(status);
    // A child ended by a signal gets -1, so a check for status 0 fails on it too.
    result.status = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

} // namespace QuorlinAppTest
