#pragma once
// Runs the built quorlin as a child process: arguments, extra environment (or variables taken
// away), standard output and error captured, the exit status. A child that outlives its bound
// is killed by its process id and reported as such; nothing else is ever signalled.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace QuorlinAppTest {

struct ProgramResult {
    bool exited = false; // false: killed by a signal (or by the bound)
    int status = -1;     // the exit status when exited
    int signal = 0;      // the signal that ended it otherwise
    bool timedOut = false;
    std::string out;
    std::string err;
    std::string Describe() const;
};

struct ProgramOptions {
    // The program; empty: the built quorlin.
    std::string exe;
    std::vector<std::string> args;
    // Set (value) or removed (nullopt) on top of this process's environment.
    std::map<std::string, std::optional<std::string>> env;
    std::chrono::seconds bound{100};
    // Called with each chunk of standard error as it arrives, and the child's pid; may send it
    // a signal (the signal tests).
    std::function<void(const std::string& errSoFar, pid_t pid)> onError;
};

ProgramResult RunProgram(const ProgramOptions& options);

// SDL's dummy drivers: a window and an audio device without a display or a sound card.
std::map<std::string, std::optional<std::string>> DummyDrivers();

// A sanitizer or a crash left its report in the output.
bool HasSanitizerReport(const std::string& text);

} // namespace QuorlinAppTest
