#pragma once
// A program the test started, with its standard output and error sent to a file. Ended only by
// its id: a signal to that pid, then waitpid.
#include <csignal>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace EventLogTest {

class ChildProcess {
public:
    ChildProcess(const std::string& exe, const std::vector<std::string>& args, const std::string& outputFile) {
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        std::string program = exe;
        argv.push_back(program.data());
        for (auto& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                         0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&_pid, exe.c_str(), &actions, nullptr, argv.data(), environ) != 0) _pid = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return _pid > 0; }

    // Whether it has ended (then `status` holds its wait status); never blocks.
    bool Exited(int& status) {
        if (_pid <= 0) return true;
        if (::waitpid(_pid, &status, WNOHANG) == _pid) {
            _pid = -1;
            _status = status;
            return true;
        }
        return false;
    }

    // Sends `signal` and waits for the end; returns the wait status.
    int Stop(int signal) {
        int status = _status;
        if (_pid > 0) {
            ::kill(_pid, signal);
            ::waitpid(_pid, &status, 0);
            _pid = -1;
            _status = status;
        }
        return status;
    }

    // Waits for the end; returns the wait status.
    int Wait() {
        int status = _status;
        if (_pid > 0) {
            ::waitpid(_pid, &status, 0);
            _pid = -1;
            _status = status;
        }
        return status;
    }

private:
    pid_t _pid = -1;
    int _status = 0;
};

} // namespace EventLogTest
