// The built quorlin-server end to end: first line, a request, a clean stop on SIGTERM.
#include "ServerFixture.h"
#include "ServerProcess.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>

using namespace ServerTest;

using Child = ServerProcess;

TEST_F(ServerFixture, ExecutablePrintsItsAddressServesAndStopsOnSigterm) {
    // On PostgreSQL the URI carries a password (the test cluster takes any): it must not be printed.
    std::string db = DatabaseFor(root / "exe.db");
    if (OnPostgres()) db.replace(db.find('@'), 1, ":hunter2@");
    Child child({"--port", "0", "--content", content.string(), "--db", db});
    ASSERT_GT(child.pid, 0);
    const std::string first = child.Line();
    const std::string prefix = "listening on http://127.0.0.1:";
    ASSERT_EQ(first.rfind(prefix, 0), 0u) << first;
    const int port = std::stoi(first.substr(prefix.size()));
    const std::string second = child.Line();
    EXPECT_EQ(second.rfind("database ", 0), 0u) << second;
    EXPECT_EQ(second.find("hunter2"), std::string::npos) << second;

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
        Child child({"--content", content.string(), "--db", DatabaseFor(root / "exe.db")});
        const int status = child.Wait();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    }
}
