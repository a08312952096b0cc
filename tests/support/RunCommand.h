#pragma once
// Runs one of the built programs through the shell and collects what it prints: for the tests
// that check a real executable's exit status and output. Arguments are quoted, so paths with
// spaces or quotes reach the program as they are.
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace QuorlinTest {

inline std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

struct CommandResult {
    int status = -1; // the exit status; -1 when the program did not exit normally
    std::string output;
};

enum class StandardError { Dropped, WithOutput };

inline CommandResult RunCommand(const std::string& program, const std::vector<std::string>& args,
                                StandardError err = StandardError::Dropped) {
    std::string command = ShellQuoted(program);
    for (const auto& a : args)
        command += " " + ShellQuoted(a);
    command += err == StandardError::Dropped ? " 2>/dev/null" : " 2>&1";
    CommandResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        result.output.append(buffer, n);
    const int raw = ::pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

} // namespace QuorlinTest
