// The built quorlin-server serves the content directory's remote_config.json, picks up an edit
// without a restart, and stops cleanly on SIGTERM.
#include "ServerFixture.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>

namespace ServerTest {
namespace {

// The server process this test started, its standard output on a pipe.
class ServerProcess {
public:
    // If pipe() or fork() fails, _pid stays or becomes -1 and nothing is thrown, so a test has to
    // check Pid() before it relies on the process.
    explicit ServerProcess(std::vector<std::string> args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        _pid = ::fork();
        if (_pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            std::string exe = QUORLIN_SERVER_EXE;
            // argv holds pointers into exe and args, not copies. Both must stay alive and
            // unresized until execv replaces the process image; the null pointer pushed last is
            // how execv finds the end.
            std::vector<char*> argv{exe.data()};
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        // The parent has just closed its own write end. Left open, it would keep the pipe alive
        // after the child's death, and Line() would block instead of seeing end of file.
        _out = ::fdopen(fds[0], "r");
    }
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;
    // Covers a test that leaves early on a failed ASSERT: the child is killed and reaped here.
    // After Terminate() _pid is -1 and only the stream is closed.
    ~ServerProcess() {
        if (_pid > 0) {
            ::kill(_pid, SIGKILL);
            ::waitpid(_pid, nullptr, 0);
        }
        if (_out != nullptr) std::fclose(_out);
    }

    pid_t Pid() const { return _pid; }
    // Blocks until the child writes a full line or closes its output. Empty text means end of
    // file, a failed start or a blank line; a line over 511 characters arrives in pieces.
    std::string Line() {
        char buffer[512];
        if (_out == nullptr || std::fgets(buffer, sizeof buffer, _out) == nullptr) return {};
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }
    // Sends SIGTERM and returns the exit status.
    int Terminate() {
        ::kill(_pid, SIGTERM);
        int status = 0;
        ::waitpid(_pid, &status, 0);
        // The pid is reaped and the system may give it to another process, so the destructor must
        // not signal it again.
        _pid = -1;
        return status;
    }

private:
    pid_t _pid = -1;
    FILE* _out = nullptr;
};

TEST_F(ServerFixture, ExecutableServesTheRemoteConfigurationFile) {
    WriteText(content / "remote_config.json", R"({"ab_flag": "grid", "extra_blood": "5"})");
    ServerProcess server({"--port", "0", "--content", content.string(), "--db", DatabaseFor(root / "exe.db")});
    ASSERT_GT(server.Pid(), 0);
    const std::string first = server.Line();
    const std::string prefix = "listening on http://127.0.0.1:";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    httplib::Client http("127.0.0.1", std::stoi(first.substr(prefix.size())));

    auto answer = http.Get(Signed("/common/remote_config", "dev-A", {}, RealNowMs()));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, R"({"data":{"ab_flag":"grid","extra_blood":"5"},"err_msg":"","status":1})");

    WriteText(content / "remote_config.json", R"({"ab_flag": "list"})");
    answer = http.Get(Signed("/common/remote_config", "dev-A", {}, RealNowMs()));
    ASSERT_TRUE(answer);
    // The whole object is compared: "extra_blood" from the first version must be gone, not merged
    // with the edit.
    EXPECT_EQ(Json::parse(answer->body)["data"], Json({{"ab_flag", "list"}}));

    const int status = server.Terminate();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

} // namespace
} // namespace ServerTest
