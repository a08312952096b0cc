#pragma once
// One verifier child process: started with fork and exec on an argument vector (no shell), its
// address space and CPU time capped with setrlimit before exec, its standard output and error
// read through pipes (capped), and ended with SIGKILL by its process id when its wall-clock
// deadline passes, its output grows past the cap or the server stops.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Quorlin::Server {

struct VerifierLimits {
    int64_t timeoutMs = 20000;                 // wall clock, from the start
    uint64_t memoryBytes = 2ull << 30;         // RLIMIT_AS (not set in sanitizer builds)
    std::size_t maxOutputBytes = 64 * 1024;    // of standard output, and of standard error
};

struct VerifierRun {
    enum class End { Exited, Signalled, TimedOut, Stopped, OutputTooLarge, NotStarted };
    End end = End::NotStarted;
    int status = 0; // the exit status (Exited) or the signal (Signalled)
    std::string out;
    std::string err;
    std::string error; // why it did not start
};

class VerifierProcess {
public:
    // Runs `exe args...` to its end. `stop` is looked at while it runs.
    static VerifierRun Run(const std::filesystem::path& exe, const std::vector<std::string>& args,
                           const VerifierLimits& limits, const std::atomic<bool>& stop);
};

} // namespace Quorlin::Server
