// The built quorlin-server end to end: first line, a request, a clean stop on SIGTERM.
#include "ServerFixture.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>

using namespace ServerTest;

namespace {

// The child we started, with its standard output on a pipe.
struct Child {
    pid_t pid = -1;
    FILE* out = nullptr;

    explicit Child(const std::vector<std::string>& args) {
        int fds[2];
        if (::pipe(fds) != 0) return;
        Child& c = *this;
        c.pid = ::fork();
        if (c.pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            std::vector<char*> argv;
            std::string exe = QUORLIN_SERVER_EXE;
            argv.push_back(exe.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(exe.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(fds[1]);
        c.out = ::fdopen(fds[0], "r");
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    std::string Line() {
        if (out == nullptr) return {};
        char buffer[512];
        if (std::fgets(buffer, sizeof buffer, out) == nullptr) return {};
        std::string line = buffer;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        return line;
    }

    int Wait() {
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return status;
    }

    ~Child() {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (out != nullptr) std::fclose(out);
    }
};

} // namespace

TEST_F(ServerFixture, ExecutablePrintsItsAddressServesAndStopsOnSigterm) {
    Child child({"--port", "0", "--content", content.string(), "--db", (root / "exe.db").string()});
    ASSERT_GT(child.pid, 0);
    const std::string first = child.Line();
    const std::string prefix = "listening on http://127.0.0.1:";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    const int port = std::stoi(first.substr(prefix.size()));

    httplib::Client http("127.0.0.1", port);
    // The executable runs on the real clock: the signature must be fresh.
    auto result = http.Get(Signed("/quorlin/stage/list", "dev-A", {}, RealNowMs()));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(Json::parse(result->body)["data"]["items"].size(), 2u);

    EXPECT_NE(child.Line().find("GET /quorlin/stage/list 200"), std::string::npos);
    ASSERT_EQ(::kill(child.pid, SIGTERM), 0);
    EXPECT_EQ(child.Line(), "stopping (SIGTERM)");
    const int status = child.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(ServerFixture, ExecutableHelpAndBadArguments) {
    {
        Child child({"--help"});
        EXPECT_EQ(child.Line().rfind("usage: quorlin-server", 0), 0u);
        const int status = child.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    {
        Child child({"--port", "nope"});
        const int status = child.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
    }
    {
        fs::remove(content / "catalogue.json");
        Child child({"--content", content.string(), "--db", (root / "exe.db").string()});
        const int status = child.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    }
}
