// The built game's start-up: a headless start on a fresh data directory fetches and keeps the
// device ids and the app configuration, and uploads the fatal report a crashed run left behind.
#include "E2eFixture.h"

#include "platform/core/CrashHandler.h"
#include "server/storage/CrashReports.h"
#include "services/AppConfigManager.h"
#include "services/CrashReportFile.h"
#include "services/UDIDManager.h"

#include <sys/wait.h>

#include <cstdio>
#include "tests/support/RunCommand.h"

namespace QuorlinE2e {
namespace {

using Json = nlohmann::json;


using Outcome = QuorlinTest::CommandResult;

// Standard output only: the game's JSON summary.
Outcome RunGame(const std::vector<std::string>& args) {
    return QuorlinTest::RunCommand(QUORLIN_EXE, args);
}

using StartupExecutableTest = E2eFixture;

TEST_F(StartupExecutableTest, AHeadlessStartKeepsTheIdsAndUploadsTheLastRunsCrash) {
    const fs::path dir = dataDir / "game";
    WriteText(dir / Quorlin::Platform::CrashHandler::kFileName,
              "quorlin-fatal 1\nsignal 11 SIGSEGV\nbuild b-1\nuser \ntime 1700000000000\nbacktrace\n./quorlin [0x1]\n");
    const std::vector<std::string> args = {"--data-dir", dir.string(), "--headless", "--start",
                                           "--autoplay", "--json",     "--content",  CatalogueDir().string()};
    const Outcome first = RunGame(args);
    ASSERT_EQ(first.status, 0) << first.output;
    EXPECT_EQ(Json::parse(first.output, nullptr, false).value("ending", ""), "finish") << "the guide was played";

    Quorlin::Platform::SettingsStore stored;
    ASSERT_TRUE(stored.Open(dir));
    const std::string udid = stored.GetString(Korvo::Game::UDIDManager::kUniqueDeviceIdKey);
    EXPECT_EQ(udid.size(), 32u);
    EXPECT_EQ(stored.GetString(Korvo::Game::UDIDManager::kAuidKey).size(), 32u);
    EXPECT_TRUE(Json::parse(stored.GetString(Korvo::Game::AppConfigManager::kStoredKey), nullptr, false).is_object())
        << "the first run awaits the configuration";

    // The crash report left the crash file for the queue and then the server. The upload runs in
    // the background, so the run may have ended before its answer: then the report is still
    // queued (and goes out at the next start) - but it is never lost and never stored twice.
    EXPECT_FALSE(fs::exists(dir / Quorlin::Platform::CrashHandler::kFileName));
    auto onServer = [&] {
        return Quorlin::Server::CrashReports((dir / Quorlin::App::LocalServerBootstrap::kDatabaseFileName).string())
            .All();
    };
    const auto uploaded = onServer();
    const auto queued = Korvo::Game::CrashReportFile(dir).Reports();
    ASSERT_LE(uploaded.size(), 1u);
    ASSERT_GE(uploaded.size() + queued.size(), 1u);
    if (!uploaded.empty()) {
        EXPECT_EQ(uploaded[0].kind, "fatal");
        EXPECT_EQ(uploaded[0].type, "SIGSEGV");
        EXPECT_EQ(Json::parse(uploaded[0].body)["build_id"], "b-1");
    }

    // The next start keeps the device and asks for no new id.
    const Outcome second = RunGame(args);
    EXPECT_EQ(second.status, 2) << "the guide has been shown and no stage was asked for";
    ASSERT_TRUE(stored.Open(dir));
    EXPECT_EQ(stored.GetString(Korvo::Game::UDIDManager::kUniqueDeviceIdKey), udid);
    EXPECT_LE(onServer().size(), 1u);
}

} // namespace
} // namespace QuorlinE2e
