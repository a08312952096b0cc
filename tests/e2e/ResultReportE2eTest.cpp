// A play's result reaches the server once, whatever happens on the way: kept on disk while the
// server is down and sent at the next launch; a headless play of a stage through the built game
// lands in its server's database once; a copy with a changed score is refused.
#include "E2eFixture.h"

#include "app/bootstrap/ServiceStartup.h"
#include "content/local/PlayResultReport.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/net/HttpClient.h"
#include "server/storage/SqliteConnection.h"
#include "services/NetSettings.h"
#include "services/ResultIntegrity.h"
#include "services/ResultReportOutbox.h"
#include "services/UDIDManager.h"
#include "tests/server/ServerProcess.h"
#include "tests/support/RunCommand.h"

#include <csignal>

namespace QuorlinE2e {
namespace {

using Json = nlohmann::json;
using Korvo::Game::ResultReportOutbox;
using Quorlin::Server::DbConnection;
using Quorlin::Server::SqliteConnection;

struct StoredResult {
    std::string udid;
    std::string clientId;
    int64_t score = 0;
    int64_t fullScore = 0;
    std::string rjm;
};

std::vector<StoredResult> StoredResults(const fs::path& db, const std::string& sid) {
    SqliteConnection c(db.string());
    DbConnection::Statement st(c, "SELECT udid, client_id, score, full_score, rjm FROM results WHERE sid = ?");
    st.Bind(std::string_view(sid));
    std::vector<StoredResult> out;
    while (st.Step())
        out.push_back({st.Text(0), st.OptionalText(1).value_or(""), st.Int(2), st.Int(3), st.Text(4)});
    return out;
}

class ResultReportE2eTest : public E2eFixture {
protected:
    void TearDown() override {
        ResultReportOutbox::Instance().Close();
        Quorlin::App::ServiceStartup::Reset();
        Korvo::Game::UDIDManager::ForgetCache();
        E2eFixture::TearDown();
    }

    // The hard stage of the test catalogue.
    static std::string HardSid() {
        const Json catalogue = Json::parse(ReadText(CatalogueDir() / "catalogue.json"));
        return catalogue["items"][0]["hard"]["stage"]["sid"];
    }

    // The built server on the test's database, the game's API host pointed at it.
    std::unique_ptr<ServerTest::ServerProcess> StartServerProcess() {
        auto p = std::make_unique<ServerTest::ServerProcess>(std::vector<std::string>{
            "--port", "0", "--content", CatalogueDir().string(), "--db", (dataDir / "server.db").string()});
        EXPECT_TRUE(p->Listening());
        Quorlin::App::ServiceSetup::SetRunSetting(Korvo::Utility::NetSettings::kApiHostKey,
                                                  "http://127.0.0.1:" + std::to_string(p->port));
        return p;
    }

    static void StopByPid(ServerTest::ServerProcess& p) {
        ASSERT_GT(p.pid, 0);
        ::kill(p.pid, SIGTERM);
        p.Wait();
    }

    // What a launch of the game does with the server before the first scene.
    void Launch() {
        Quorlin::App::ServiceStartup::Reset();
        Quorlin::App::ServiceStartupOptions options;
        options.dataDir = dataDir;
        auto startup = Quorlin::App::ServiceStartup::RunAsync(options);
        ASSERT_TRUE(Finish(startup));
        ASSERT_FALSE(startup.IsFaulted());
        SettleReports();
    }

    // Until the outbox has sent (or kept) what it had and every request the launch started has
    // come back to the main thread: a fetch left in flight would outlive the test.
    void SettleReports() {
        ASSERT_TRUE(backend.RunUntil(
            [] {
                return !ResultReportOutbox::Instance().Sending() && Quorlin::Platform::HttpClient::InFlight() == 0 &&
                       Quorlin::Platform::MainThreadDispatcher::Instance().PendingCount() == 0;
            },
            20'000'000));
    }
};

TEST_F(ResultReportE2eTest, WithTheServerStoppedTheReportIsKeptAndArrivesOnceAfterTheNextLaunch) {
    const std::string sid = HardSid();
    auto first = StartServerProcess();
    Launch();
    ASSERT_FALSE(Korvo::Game::UDIDManager::UDID().empty());
    StopByPid(*first);

    Korvo::Game::ResultSummary summary;
    summary.sid = sid;
    summary.aid = kAid;
    summary.score = 210;
    summary.maxScore = 300;
    summary.perfect = 70;
    summary.progress = 100;
    ASSERT_TRUE(Korvo::Game::PlayResultReport::Report(summary, "play-1"));
    SettleReports();
    const auto kept = ResultReportOutbox::Instance().Pending();
    ASSERT_EQ(kept.size(), 1u) << "the failed send keeps the report";
    EXPECT_EQ(kept[0].attempts, 1);

    // The next launch: a new process (the outbox opens again) and the server back on the same
    // database, at another port.
    ResultReportOutbox::Instance().Close();
    auto second = StartServerProcess();
    Launch();
    EXPECT_TRUE(ResultReportOutbox::Instance().Pending().empty());
    // And a launch after that sends nothing again.
    Launch();
    StopByPid(*second);

    const auto stored = StoredResults(dataDir / "server.db", sid);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].clientId, "play-1");
    EXPECT_EQ(stored[0].score, 210);
    EXPECT_EQ(stored[0].udid, Korvo::Game::UDIDManager::UDID());
}

TEST_F(ResultReportE2eTest, AHeadlessPlayReportsItsResultOnceAndATamperedScoreIsRefused) {
    const fs::path dir = dataDir / "game";
    const std::string sid = HardSid();
    const auto run =
        QuorlinTest::RunCommand(QUORLIN_EXE, {"--data-dir", dir.string(), "--headless", "--stage", sid, "--autoplay",
                                              "--json", "--content", CatalogueDir().string()});
    ASSERT_EQ(run.status, 0) << run.output;
    const Json out = Json::parse(run.output, nullptr, false);
    ASSERT_TRUE(out.is_object()) << run.output;
    EXPECT_EQ(out.value("ending", ""), "finish");

    const fs::path db = dir / Quorlin::App::LocalServerBootstrap::kDatabaseFileName;
    // The in-process server as the game starts it, on that run's database, and this test as that
    // device.
    Quorlin::Platform::SettingsStore runSettings;
    ASSERT_TRUE(runSettings.Open(dir));
    const std::string udid = runSettings.GetString(Korvo::Game::UDIDManager::kUniqueDeviceIdKey);
    ASSERT_FALSE(udid.empty());
    local = std::make_unique<Quorlin::App::LocalServerBootstrap>();
    Quorlin::App::LocalServerOptions options;
    options.contentDir = CatalogueDir();
    options.dataDir = dir;
    options.requestLog = [](const std::string&) {};
    ASSERT_TRUE(local->StartIfNeeded(options));
    auto hooks = Quorlin::App::ServiceSetup::PlatformHooks();
    hooks.udid = [udid] { return udid; };
    Korvo::Utility::ServiceHooks::Install(std::move(hooks));

    // The run sends the report as the play ends and waits for the answer before it exits. A
    // headless run's virtual clock can race ahead while a request is in flight, so its time sync
    // may be off by more than the server's freshness window and the server refuses the run's
    // signatures (403): then the report is kept in the run's data folder, and the next launch
    // sends it. Either way it reaches the server, once.
    auto& outbox = ResultReportOutbox::Instance();
    outbox.Open(dir);
    if (StoredResults(db, sid).empty()) {
        ASSERT_EQ(outbox.Pending().size(), 1u) << "neither stored nor kept";
        outbox.SendAllInBackground();
        SettleReports();
    }
    EXPECT_TRUE(outbox.Pending().empty());
    const auto stored = StoredResults(db, sid);
    ASSERT_EQ(stored.size(), 1u);
    const StoredResult& r = stored[0];
    EXPECT_EQ(r.udid, udid);
    EXPECT_EQ(std::to_string(r.score), out["summary"].value("score", ""));
    EXPECT_EQ(std::to_string(r.fullScore), out["summary"].value("max_score", ""));
    EXPECT_GT(r.fullScore, 0);
    EXPECT_EQ(r.rjm, Korvo::Netwrok::ResultIntegrity::Rjm(r.score, r.fullScore, r.udid, r.clientId, sid));

    // A play that scored less, its score raised after the game made its report, sent as that
    // device to that server.
    const Json tampered = {{"client_id", "play-copy"}, {"sid", sid},       {"aid", kAid},
                           {"progress", 100},          {"score", r.score}, {"full_score", r.fullScore}};
    const std::string honestRjm =
        Korvo::Netwrok::ResultIntegrity::Rjm(r.score / 2, r.fullScore, r.udid, "play-copy", sid);
    try {
        Post("/quorlin/result/report", tampered, OrderedStringMap{{"rjm", honestRjm}});
        ADD_FAILURE() << "a tampered score was taken";
    } catch (const Quorlin::Platform::HttpError& e) {
        EXPECT_EQ(e.StatusCode(), 400);
    }
    local.reset();
    EXPECT_EQ(StoredResults(db, sid).size(), 1u);
}

} // namespace
} // namespace QuorlinE2e
