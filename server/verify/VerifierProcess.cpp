/*
 * Runs one child program under limits and returns how it ended with what it printed. Run prepares
 * the arguments and limits, forks, and then reads both pipes in short waits, looking at the stop
 * flag and the deadline in between. After the pipes close it waits for the process itself, so that
 * no zombie remains. Whichever limit is hit first kills the child and fixes the reported end.
 */
#include "server/verify/VerifierProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORLIN_VERIFY_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
// The same definition as above, so a compiler that takes both branches accepts the repetition.
#define QUORLIN_VERIFY_ASAN 1
#endif

namespace Quorlin::Server {
namespace {

// A steady clock, so a change of the system time neither shortens nor stretches a deadline.
int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// -1 marks a closed end, so closing twice does nothing and the destructor can close whatever an
// early return left open.
struct Pipe {
    int read = -1;
    int write = -1;
    bool Open() {
        int fds[2];
        // O_CLOEXEC keeps these descriptors out of any program started by exec. The copies dup2
        // makes in the child do not carry the flag, so its output stays connected.
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    void CloseRead() {
        if (read >= 0) ::close(read);
        read = -1;
    }
    void CloseWrite() {
        if (write >= 0) ::close(write);
        write = -1;
    }
    ~Pipe() {
        CloseRead();
        CloseWrite();
    }
};

// In the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void ExecChild(const char* exe, char* const* argv, int outFd, int errFd, const rlimit* memory,
                            const rlimit& cpu) {
    // Any failure here ends the child with status 127, which the parent sees as an ordinary exit
    // (End::Exited) and not as NotStarted. The limits are set before exec because they carry over
    // into the new program.
    const int devNull = ::open("/dev/null", O_RDONLY);
    if (devNull < 0 || ::dup2(devNull, STDIN_FILENO) < 0 || ::dup2(outFd, STDOUT_FILENO) < 0 ||
        ::dup2(errFd, STDERR_FILENO) < 0)
        ::_exit(127);
    if (memory != nullptr && ::setrlimit(RLIMIT_AS, memory) != 0) ::_exit(127);
    if (::setrlimit(RLIMIT_CPU, &cpu) != 0) ::_exit(127);
    // The server's sockets and files are not the verifier's business.
    ::close_range(3, ~0U, 0);
    ::execv(exe, argv);
    ::_exit(127);
}

} // namespace

VerifierRun VerifierProcess::Run(const std::filesystem::path& exe, const std::vector<std::string>& args,
                                 const VerifierLimits& limits, const std::atomic<bool>& stop) {
    VerifierRun run;
    // Everything the child needs is made before the fork.
    const std::string exePath = exe.string();
    std::vector<std::string> strings;
    strings.push_back(exePath);
    strings.insert(strings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into `strings`, which must therefore not change after this loop. The first entry
    // is the program's own path and a null pointer ends the list.
    for (auto& s : strings)
        argv.push_back(s.data());
    argv.push_back(nullptr);
    const rlimit memory{static_cast<rlim_t>(limits.memoryBytes), static_cast<rlim_t>(limits.memoryBytes)};
    // The default 20000 ms gives a soft limit of 22 CPU seconds and a hard one of 23. A single
    // busy thread meets the wall-clock deadline first; several threads together can use up the CPU
    // time earlier.
    const rlim_t cpuSeconds = static_cast<rlim_t>(limits.timeoutMs / 1000 + 2);
    const rlimit cpu{cpuSeconds, cpuSeconds + 1};
#ifdef QUORLIN_VERIFY_ASAN
    // The address sanitizer reserves terabytes of address space for its shadow memory.
    constexpr bool kCapMemory = false;
#else
    constexpr bool kCapMemory = true;
#endif
    // A null pointer skips the cap, so memoryBytes = 0 means no limit.
    const rlimit* memoryLimit = kCapMemory && limits.memoryBytes > 0 ? &memory : nullptr;

    Pipe out, err;
    if (!out.Open() || !err.Open()) {
        run.error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return run;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        run.error = std::string("cannot start a process: ") + std::strerror(errno);
        return run;
    }
    if (pid == 0) ExecChild(exePath.c_str(), argv.data(), out.write, err.write, memoryLimit, cpu);
    // The parent must give up its write ends: while it held them, the reads would never see the
    // end of the output.
    out.CloseWrite();
    err.CloseWrite();

    const int64_t deadline = SteadyMs() + limits.timeoutMs;
    bool killed = false;
    // Only the first reason counts. The child has not been waited for yet, so its process id
    // cannot have passed to another process.
    auto kill = [&](VerifierRun::End why) {
        if (killed) return;
        ::kill(pid, SIGKILL);
        killed = true;
        run.end = why;
    };
    char buffer[4096];
    // Until both pipes are closed: the child has ended (or was ended).
    while (out.read >= 0 || err.read >= 0) {
        if (!killed && stop.load()) kill(VerifierRun::End::Stopped);
        const int64_t now = SteadyMs();
        if (!killed && now >= deadline) kill(VerifierRun::End::TimedOut);
        pollfd fds[2];
        nfds_t n = 0;
        Pipe* pipes[2];
        for (Pipe* p : {&out, &err})
            if (p->read >= 0) {
                // Closed pipes are left out, so an index does not say which pipe it is: once `out`
                // is closed, `err` sits at 0. `pipes` keeps the match.
                pipes[n] = p;
                fds[n++] = {p->read, POLLIN, 0};
            }
        // Short slices: the stop flag and the deadline are looked at between them.
        const int wait = static_cast<int>(std::clamp<int64_t>(deadline - now, 1, 50));
        // With 1200 ms left this waits 50, with 30 left 30. After a kill the deadline no longer
        // matters and the loop only drains the pipes until they close.
        const int ready = ::poll(fds, n, killed ? 50 : wait);
        if (ready < 0 && errno != EINTR) break;
        for (nfds_t i = 0; i < n && ready > 0; ++i) {
            // A hang-up or an error is read as well: data may still be in the pipe, and the read
            // that returns 0 or fails is what closes it.
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                if (got < 0 && errno == EINTR) continue;
                pipes[i]->CloseRead();
                continue;
            }
            std::string& sink = pipes[i] == &out ? run.out : run.err;
            // The piece that would pass the cap is dropped whole. With a cap of 65536 and 65000
            // bytes held, a read of 4096 would make 69096, so the child is killed and 65000 bytes
            // remain.
            if (sink.size() + static_cast<std::size_t>(got) > limits.maxOutputBytes) {
                kill(VerifierRun::End::OutputTooLarge);
                pipes[i]->CloseRead();
                continue;
            }
            sink.append(buffer, static_cast<std::size_t>(got));
        }
    }
    // A child that closed its output may still run: the deadline holds until it has ended.
    int status = 0;
    for (;;) {
        // After a kill the call may block, as the end is certain. Before that WNOHANG returns 0
        // for a running child, and the loop checks the limits about every 10 ms.
        const pid_t ended = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
        if (ended == pid) break;
        if (ended < 0 && errno != EINTR) break;
        if (ended == 0) {
            if (stop.load()) kill(VerifierRun::End::Stopped);
            else if (SteadyMs() >= deadline) kill(VerifierRun::End::TimedOut);
            else ::poll(nullptr, 0, 10);
        }
    }
    // For a killed child the reason given to `kill` stands, so a timeout is not reported as a mere
    // signal.
    if (!killed) {
        if (WIFEXITED(status)) {
            run.end = VerifierRun::End::Exited;
            run.status = WEXITSTATUS(status);
        } else {
            run.end = VerifierRun::End::Signalled;
            run.status = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
    }
    return run;
}

} // namespace Quorlin::Server
