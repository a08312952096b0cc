// Start-up against the game's own server, as the game runs it: afterwards every request carries
// the device's ids and the server-corrected clock, so unlocks and results are accepted; a crash
// signal leaves a report that the next start uploads and the server keeps once.
#include "E2eFixture.h"

#include "app/bootstrap/ServiceStartup.h"
#include "platform/core/BuildId.h"
#include "platform/core/CrashHandler.h"
#include "platform/core/Time.h"
#include "server/storage/CrashReports.h"
#include "services/CrashReporter.h"
#include "services/CrashlyticsHelper.h"
#include "services/ExceptionHelper.h"
#include "services/ResultIntegrity.h"
#include "services/TimeCorrectionManager.h"
#include "services/UDIDManager.h"

#include <chrono>
#include <csignal>
#include <sys/wait.h>

namespace QuorlinE2e {
namespace {

using namespace Korvo::Game;
using Json = nlohmann::json;
using Quorlin::App::ServiceStartup;

// Reads the system clock directly, past Quorlin::Platform::Time, so it stays on real time while a
// test puts a fake source behind the game's wall clock.
int64_t SystemNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Start-up state, device ids, clock correction and the crash reporter live in statics and
// singletons, which a fresh fixture object does not clear. The fixture therefore forgets them both
// before and after each test.
class StartupServicesTest : public E2eFixture {
protected:
    void SetUp() override {
        E2eFixture::SetUp();
        ForgetProcessState();
    }
    void TearDown() override {
        ForgetProcessState();
        // Takes away a wall clock source a test has set, so that the next test does not run on its
        // fixed time.
        Quorlin::Platform::Time::Reset();
        E2eFixture::TearDown();
    }
    static void ForgetProcessState() {
        ServiceStartup::Reset();
        UDIDManager::ForgetCache();
        // Zero also means "not synchronised yet": the first test waits for a value other than 0.0,
        // and a correction left by an earlier test would end that wait at once.
        TimeCorrectionManager::Instance().deltaMilliseconds = 0.0;
        CrashReporter::Instance().Close();
        CrashlyticsHelper::isAvailable = false;
        Quorlin::Platform::CrashHandler::Uninstall();
    }

    void RunStartup() {
        Quorlin::App::ServiceStartupOptions options;
        options.dataDir = dataDir;
        auto task = ServiceStartup::RunAsync(options);
        // A failed ASSERT leaves only this helper, not the test that called it. Result() comes
        // after Finish, when the task is over and its exception, if there is one, can be rethrown.
        ASSERT_TRUE(Finish(task));
        task.Result(); // rethrows a failure
    }

    // Runs frames until the queued crash reports have gone out.
    bool UploadsSettle() {
        // An empty pending list is the sign that the server's table can be read; the caller
        // asserts the returned bool before it looks there.
        return backend.RunUntil([] { return CrashReporter::Instance().Pending().empty(); }, 20'000'000);
    }

    // Opens the server's database file a second time, so the checks see the rows that were really
    // stored rather than what an answer said.
    std::vector<Quorlin::Server::CrashReports::Stored> StoredCrashReports() {
        return Quorlin::Server::CrashReports((dataDir / Quorlin::App::LocalServerBootstrap::kDatabaseFileName).string())
            .All();
    }
};

TEST_F(StartupServicesTest, AfterStartUpUnlocksAndResultsAreAcceptedAndCarryTheServersTime) {
    // A device clock far off (1970) and a server on the real clock: only the time sync can make
    // "ts" right.
    Quorlin::Platform::Time::SetWallClockSource([] { return int64_t{1'000'000}; });
    StartLocalServer([] { return SystemNowMs(); });
    // The same request is sent again after start-up and then accepted, so the ids that start-up
    // brings are what makes the difference.
    EXPECT_THROW(Post("/quorlin/stage/unlocking", {{"reason", "ad"}, {"aid", kAid}}), Quorlin::Platform::HttpError)
        << "without a device id the server refuses an unlock";

    RunStartup();
    EXPECT_TRUE(UDIDManager::Instance().IsReady());
    EXPECT_EQ(UDIDManager::UDID().size(), 32u);
    EXPECT_FALSE(UDIDManager::AUID().empty());
    // The clock correction is waited for separately, because a finished start-up task is not taken
    // to mean that the time answer has arrived.
    ASSERT_TRUE(
        backend.RunUntil([] { return TimeCorrectionManager::Instance().deltaMilliseconds != 0.0; }, 20'000'000));

    // "lts" stays at the fixed 1000000 ms while "ts" must lie within 600000 ms, ten minutes, of
    // the real time. The two are decades apart, so an uncorrected "ts" cannot pass.
    const auto params = Korvo::Utility::URLHelper::CommonParams();
    EXPECT_EQ(params.at("unique_device_id"), UDIDManager::UDID());
    EXPECT_EQ(params.at("auid"), UDIDManager::AUID());
    EXPECT_EQ(params.at("lts"), "1000000") << "the device clock as it is";
    EXPECT_NEAR(static_cast<double>(std::stoll(params.at("ts"))), static_cast<double>(SystemNowMs()), 600'000.0)
        << "the server's clock, well inside its freshness window";

    const auto unlocked = Korvo::Utility::NetworkHelper::DataInResponse<Json>(
        Post("/quorlin/stage/unlocking", {{"reason", "ad"}, {"aid", kAid}}));
    ASSERT_TRUE(unlocked);
    EXPECT_EQ(unlocked->value("unlock_status", false), true);
    // Fetched after the unlock, so unlockStatus shows that the server kept it. The ASSERT below
    // checks each optional part before the code dereferences it.
    auto list = List();
    ASSERT_TRUE(list && list->items && !list->items->empty());
    const auto& song = list->items->front();
    ASSERT_TRUE(song.hard && song.hard->stage && song.restriction);
    EXPECT_TRUE(song.restriction->unlockStatus);
    // The rjm parameter is computed from the same score 9, full score 30, client id and sid as the
    // body, plus the device id. A value changed here has to be changed in both places.
    const auto reported = Korvo::Utility::NetworkHelper::DataInResponse<Json>(
        Post("/quorlin/result/report",
             {{"client_id", "play-1"},
              {"sid", *song.hard->stage->sid},
              {"aid", kAid},
              {"progress", 80},
              {"score", 9},
              {"full_score", 30}},
             OrderedStringMap{{"rjm", Korvo::Netwrok::ResultIntegrity::Rjm(9, 30, UDIDManager::UDID(), "play-1",
                                                                           *song.hard->stage->sid)}}));
    ASSERT_TRUE(reported);
    EXPECT_EQ(reported->at("achievement").value("top_progress", -1), 80);

    // A second start in the same process asks nothing again.
    RunStartup();
}

// Two errors are handled and one is expected in the queue: the runtime_error is kept, the HTTP
// time-out is filtered out before it gets there.
TEST_F(StartupServicesTest, ANonFatalErrorAfterStartUpReachesTheServer) {
    StartLocalServer();
    RunStartup();
    ExceptionHelper::Handle(std::runtime_error("config value unreadable"), ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    ExceptionHelper::Handle(Quorlin::Platform::HttpError(Quorlin::Platform::HttpErrorKind::Timeout, 0, "timed out"),
                            ExceptionHelper::UploadMode::UPLOAD_IF_NEED);
    ASSERT_EQ(CrashReporter::Instance().Pending().size(), 1u) << "the time-out is not reported";
    auto upload = CrashReporter::Instance().UploadPendingAsync();
    ASSERT_TRUE(Finish(upload));
    // The result counts the reports that went out, here the single pending one.
    EXPECT_EQ(upload.Result(), 1);
    const auto stored = StoredCrashReports();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].message, "config value unreadable");
    // The device id is checked twice, in the stored row's own field and as "user_id" inside the
    // report's JSON body.
    EXPECT_EQ(stored[0].udid, UDIDManager::UDID());
    EXPECT_EQ(Json::parse(stored[0].body)["user_id"], UDIDManager::UDID());
}

TEST_F(StartupServicesTest, ACrashSignalLeavesAReportThatTheNextStartUploadsAndTheServerKeepsOnce) {
    // The fast style forks without running the test program again, so the child works in the very
    // directory the parent examines afterwards. The server is started only after this block, since
    // a fork carries over just the calling thread.
    GTEST_FLAG_SET(death_test_style, "fast");
    const fs::path dir = dataDir;
    // The statement runs in the child process. The handler and user id set there never reach the
    // parent; only the file written on the crash does.
    EXPECT_EXIT(
        {
            ServiceStartup::StartCrashReporting(dir);
            CrashReporter::Instance().SetUserId("dev-crashed");
            std::raise(SIGSEGV);
        },
        // Dies of the signal; under a sanitizer its own report follows and ends in an abort.
        [](int status) { return WIFSIGNALED(status) && (WTERMSIG(status) == SIGSEGV || WTERMSIG(status) == SIGABRT); },
        "");
    // The report must be there under its final name with no temporary file left, which shows that
    // the handler got to the end of its writing.
    ASSERT_TRUE(fs::is_regular_file(dataDir / Quorlin::Platform::CrashHandler::kFileName));
    EXPECT_FALSE(fs::exists(dataDir / Quorlin::Platform::CrashHandler::kTempFileName));

    // The next start.
    StartLocalServer();
    Quorlin::App::ServiceStartupOptions options;
    options.dataDir = dataDir;
    auto startup = ServiceStartup::RunAsync(options);
    ASSERT_TRUE(Finish(startup));
    startup.Result();
    EXPECT_FALSE(fs::exists(dataDir / Quorlin::Platform::CrashHandler::kFileName)) << "taken into the queue";
    ASSERT_TRUE(UploadsSettle());

    auto stored = StoredCrashReports();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].kind, "fatal");
    EXPECT_EQ(stored[0].type, "SIGSEGV");
    const Json body = Json::parse(stored[0].body);
    EXPECT_EQ(body["signal"], SIGSEGV);
    // The user id was set only in the child that crashed, so it can have come here only through
    // the crash file.
    EXPECT_EQ(body["user_id"], "dev-crashed");
    EXPECT_EQ(body["build_id"], Quorlin::Platform::BuildId::Current());
    EXPECT_FALSE(body["stack"].empty()) << "the handler's backtrace";

    // The answer was lost: the same report goes out again and is kept once.
    ASSERT_TRUE(CrashReportFile(dataDir).Append(body));
    auto again = CrashReporter::Instance().UploadPendingAsync();
    ASSERT_TRUE(Finish(again));
    EXPECT_EQ(again.Result(), 1);
    EXPECT_EQ(StoredCrashReports().size(), 1u);
    EXPECT_TRUE(CrashReporter::Instance().Pending().empty());
}

} // namespace
} // namespace QuorlinE2e
