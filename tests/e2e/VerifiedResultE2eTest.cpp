// Results the server verifies: a real play of the test catalogue's hard stage (the built game,
// headless, its replay written) reported to a server on loopback that runs the built verifier as
// child processes. An honest report becomes verified and counts for the best; tampered ones are
// rejected and do not; a verifier over its deadline is ended and its result rejected without
// holding the others up; what a stopped server left pending is verified by the next start.
#include "E2eFixture.h"

#include "content/fetch/DecryptorUtils.h"
#include "platform/core/MainThreadDispatcher.h"
#include "platform/core/Time.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Gzip.h"
#include "platform/net/HttpClient.h"
#include "playroom/replay/ReplayFile.h"
#include "server/GameServer.h"
#include "server/ServerDatabase.h"
#include "server/verify/VerdictStore.h"
#include "services/NetSettings.h"
#include "services/ResultIntegrity.h"
#include "tests/support/RunCommand.h"

namespace QuorlinE2e {
namespace {

using Json = nlohmann::json;
using Korvo::Replay::Replay;
using Korvo::Replay::ReplayFile;
using Quorlin::Platform::Bytes;
using Quorlin::Server::VerdictStore;

// The hooks hand this id to the requests, and the tests use it for the rjm and to look up verdicts
// and best scores. All of them must agree, or the lookups find nothing.
constexpr const char* kUdid = "verify-device";

struct Stage {
    std::string sid;
    fs::path beatmap; // decrypted
    fs::path music;   // decrypted
};

// Takes a stage entry of the catalogue, whose urls are paths below catalogueDir, and leaves plain
// copies in dir named after the sid, as the game's play command is given them.
Stage Decrypted(const fs::path& catalogueDir, const Json& stage, const fs::path& dir) {
    Stage s;
    s.sid = stage["sid"];
    auto plain = [&](const std::string& url, const std::string& as) {
        // The decryptor is given the file's original name along with its bytes, so the catalogue's
        // name has to be passed here and not the new name in `as`.
        const std::string name = fs::path(url).filename().string();
        const std::string bytes = ReadText(catalogueDir / url);
        const auto decrypted = Korvo::Game::DecryptorUtils::Decryptor(name, Quorlin::Platform::AsBytes(bytes));
        WriteText(dir / as, Quorlin::Platform::ToString(decrypted));
        return dir / as;
    };
    s.beatmap = plain(stage["beatmap"]["url"], s.sid + ".json");
    s.music = plain(stage["beatmap_data"]["url"], s.sid + ".mp3");
    return s;
}

// The play is made once and shared through the statics, while each test has its own server. A test
// that wants to alter the replay must work on a copy, or the tests after it would see the change.
class VerifiedResultE2eTest : public E2eFixture {
protected:
    // One real play for the whole suite: every other cell of the hard stage pressed, so its score
    // is below the full score and a raised one still passes the report's own checks.
    static void SetUpTestSuite() {
        E2eFixture::SetUpTestSuite();
        s_dir = UniqueTempDir("verify-play");
        const Json catalogue = Json::parse(ReadText(CatalogueDir() / "catalogue.json"));
        s_hard = Decrypted(CatalogueDir(), catalogue["items"][0]["hard"]["stage"], s_dir);
        s_easySid = catalogue["items"][0]["easy"]["stage"]["sid"];
        const Json beatmap = Json::parse(ReadText(s_hard.beatmap));
        std::string inputs;
        int n = 0;
        for (const Json& a : beatmap["actions"]) {
            // Type 2 actions are skipped before n is counted, because || stops at the first true
            // operand. Of the remaining ones those with n = 0, 2, 4 and so on are pressed; an
            // action without a type counts as type 1.
            if (a.value("action_type", 1) == 2 || n++ % 2 == 1) continue;
            const int ts = a["ts"], lane = a["key"];
            // Each press starts 10 before the action's time and ends 30 after it: ts 1000 in lane
            // 2 gives "990 down 2" and "1030 up 2".
            inputs += std::to_string(ts - 10) + " down " + std::to_string(lane) + "\n" + std::to_string(ts + 30) +
                      " up " + std::to_string(lane) + "\n";
        }
        WriteText(s_dir / "inputs.txt", inputs);
        const auto run = QuorlinTest::RunCommand(
            QUORLIN_EXE, {"play", "--headless", "--beatmap", s_hard.beatmap.string(), "--music", s_hard.music.string(),
                          "--sid", s_hard.sid, "--aid", kAid, "--inputs", (s_dir / "inputs.txt").string(), "--json",
                          "--replay-out", (s_dir / "play.qrpl").string()});
        ASSERT_EQ(run.status, 0) << run.output;
        s_replay = ReplayFile::Read(s_dir / "play.qrpl");
        // A score above zero is needed so that a counted result differs from no result. It must
        // also stay under the maximum, so that score + 1 is still no more than the full score.
        ASSERT_GT(s_replay.summary.score, 0);
        ASSERT_LT(s_replay.summary.score, s_replay.summary.maxScore);
    }

    static void TearDownTestSuite() {
        // With an error_code remove_all reports a failure instead of throwing, so the base class's
        // clean-up below is still reached.
        std::error_code ec;
        fs::remove_all(s_dir, ec);
        E2eFixture::TearDownTestSuite();
    }

    void SetUp() override {
        E2eFixture::SetUp();
        // Starts from the game's usual hooks and replaces only the device id, so these tests can
        // send requests without going through the service start-up.
        auto hooks = Quorlin::App::ServiceSetup::PlatformHooks();
        hooks.udid = [] { return std::string(kUdid); };
        Korvo::Utility::ServiceHooks::Install(std::move(hooks));
    }

    void TearDown() override {
        // Requests in flight and callbacks queued for the main thread are run to their end while
        // the server still exists.
        ASSERT_TRUE(backend.RunUntil(
            [] {
                return Quorlin::Platform::HttpClient::InFlight() == 0 &&
                       Quorlin::Platform::MainThreadDispatcher::Instance().PendingCount() == 0;
            },
            20'000'000));
        // The server goes before the base class tears down, since its database lies in dataDir.
        server.reset();
        E2eFixture::TearDown();
    }

    // The server on this test's database, verifying with `verifier`.
    void StartServer(const std::string& verifier, int64_t timeoutMs = 20000) {
        // The old server is destroyed before a new one opens the same server.db. The file outlives
        // the call, so a second StartServer within a test finds what the first one stored.
        server.reset();
        server = std::make_unique<Quorlin::Server::GameServer>();
        Quorlin::Server::GameServerConfig config;
        config.contentDir = CatalogueDir();
        config.databasePath = (dataDir / "server.db").string();
        config.signatureConstant = Korvo::Utility::NetSettings::SignatureConstant();
        // Server and game read the same clock, so the requests' times fit without a time
        // synchronisation.
        config.clockMs = [] { return Quorlin::Platform::Time::WallClockMs(); };
        config.requestLog = [](const std::string&) {};
        config.verifierPath = verifier;
        // The stall test counts on exactly two workers: its third report has to wait for one of
        // them.
        config.verifyWorkers = 2;
        config.verifyTimeoutMs = timeoutMs;
        server->Start(std::move(config));
        // The address is read after Start and set again for each server, so that requests go to
        // the one now running.
        Quorlin::App::ServiceSetup::SetRunSetting(Korvo::Utility::NetSettings::kApiHostKey, server->BaseUrl());
    }

    static Bytes Gzipped(const Replay& replay) { return Quorlin::Platform::Gzip::Compress(ReplayFile::Encode(replay)); }

    // The report the game makes of `summary`, with `replay` along when given.
    void Report(const std::string& clientId, const Korvo::Game::ResultSummary& summary, std::optional<Bytes> replay) {
        // The numbers are taken from `summary` and not from the replay, so a test can make the two
        // disagree.
        Json body = {{"client_id", clientId},    {"sid", summary.sid},     {"aid", kAid},
                     {"progress", summary.progress}, {"score", summary.score}, {"perfect", summary.perfect},
                     {"great", summary.great},   {"good", summary.good},   {"miss", summary.miss},
                     {"has_full_combo", summary.allCombo}, {"blood", summary.blood},
                     {"full_score", summary.maxScore}};
        if (replay) body["replay"] = Quorlin::Platform::Base64::Encode(*replay);
        // Computed from the claimed values, so a raised score carries a matching rjm. Such a
        // report gets through that check, and it is left to the verification to find the
        // difference.
        const std::string rjm =
            Korvo::Netwrok::ResultIntegrity::Rjm(summary.score, summary.maxScore, kUdid, clientId, summary.sid);
        const Json answer = Json::parse(Post("/quorlin/result/report", body, OrderedStringMap{{"rjm", rjm}}));
        // The answer is the report's as before verification existed.
        EXPECT_EQ(answer["data"]["sid"], summary.sid) << answer.dump();
    }

    VerdictStore::Verdict VerdictOf(const std::string& clientId) {
        // Reads through the server's own database, so `server` must exist; it may already be
        // stopped, as in the restart test. A play without an entry gives "none", which shows up as
        // a plain mismatch in the caller's EXPECT_EQ.
        VerdictStore store(server->Database());
        const auto v = store.OfPlay(kUdid, clientId);
        return v ? *v : VerdictStore::Verdict{"none", ""};
    }

    std::map<std::string, int32_t> BestScores() { return server->Database().LoadDeviceState(kUdid).bestScore; }

    static inline fs::path s_dir;
    static inline Stage s_hard;
    static inline std::string s_easySid;
    static inline Replay s_replay;
    std::unique_ptr<Quorlin::Server::GameServer> server;
};

TEST_F(VerifiedResultE2eTest, AnHonestReportIsVerifiedAndCountsForTheBest) {
    StartServer(QUORLIN_VERIFY_EXE);
    Report("honest", s_replay.summary, Gzipped(s_replay));
    // The report is answered before its verdict is known, so verdict and best score can be read
    // only after this wait.
    server->WaitForVerifications();
    const auto verdict = VerdictOf("honest");
    EXPECT_EQ(verdict.status, VerdictStore::kVerified) << verdict.reason;
    // Comparing the whole map also shows that no other stage was given a score.
    EXPECT_EQ(BestScores(), (std::map<std::string, int32_t>{{s_hard.sid, s_replay.summary.score}}));
    // And the stage info the game reads back shows it.
    const Json info = Json::parse(Get("/quorlin/stage/info", OrderedStringMap{{"aid", kAid}}));
    EXPECT_EQ(info["data"]["item"]["hard"]["achievement"]["top_score"], s_replay.summary.score) << info.dump();
}

// One way to spoil a report. clientId is both the play's id and the label in failure messages;
// reason is a piece of text that the verdict must contain.
struct Tampering {
    const char* clientId;
    // A plain function pointer, so the lambdas in the table cannot capture anything. "other-stage"
    // can still use s_easySid because that is a static member.
    void (*spoil)(Korvo::Game::ResultSummary& claimed, Replay& replay);
    bool withReplay;
    const char* reason;
};

TEST_F(VerifiedResultE2eTest, TamperedReportsAreRejectedAndDoNotCount) {
    const Tampering kinds[] = {
        {"score-raised", [](Korvo::Game::ResultSummary& s, Replay&) { s.score += 1; }, true, "the reported score"},
        {"other-stage", [](Korvo::Game::ResultSummary& s, Replay&) { s.sid = s_easySid; }, true, "another stage"},
        {"eleven-fingers",
         [](Korvo::Game::ResultSummary&, Replay& r) {
             // Adds eleven Down events, ids 100 to 110, with no Up among them, so eleven fingers
             // are down together, one more than the ten allowed.
             for (uint32_t f = 0; f < 11; ++f)
                 r.events.insert(r.events.begin(), {1, Korvo::Replay::FingerEventKind::Down, 100 + f,
                                                    100.0f + 10.0f * static_cast<float>(f), 100.0f});
         },
         true, "more than 10 fingers"},
        {"out-of-order",
         [](Korvo::Game::ResultSummary&, Replay& r) { std::swap(r.events.front().frame, r.events.back().frame); },
         true, "comes before"},
        {"outside-the-song",
         [](Korvo::Game::ResultSummary&, Replay& r) {
             // 3600 * 60 is 216000 frames, and the last event moves to frame 215999. That is still
             // inside the replay's own frame count, so what it breaks is the length of the song.
             r.frames = 3600 * 60;
             r.events.back().frame = 3600 * 60 - 1;
         },
         true, "outside the song"},
        {"no-replay", [](Korvo::Game::ResultSummary&, Replay&) {}, false, "no replay"},
    };
    StartServer(QUORLIN_VERIFY_EXE);
    for (const auto& kind : kinds) {
        // Each case starts from fresh copies of the honest play, so one spoiling does not add to
        // the next.
        Korvo::Game::ResultSummary claimed = s_replay.summary;
        Replay replay = s_replay;
        kind.spoil(claimed, replay);
        Report(kind.clientId, claimed, kind.withReplay ? std::optional<Bytes>(Gzipped(replay)) : std::nullopt);
    }
    server->WaitForVerifications();
    for (const auto& kind : kinds) {
        const auto verdict = VerdictOf(kind.clientId);
        EXPECT_EQ(verdict.status, VerdictStore::kRejected) << kind.clientId;
        // The reason is checked too, so that a case rejected on some other ground does not pass as
        // this one.
        EXPECT_NE(verdict.reason.find(kind.reason), std::string::npos) << kind.clientId << ": " << verdict.reason;
    }
    // Checked once after all six cases: a single one that counted would leave an entry here.
    EXPECT_TRUE(BestScores().empty());
    const Json info = Json::parse(Get("/quorlin/stage/info", OrderedStringMap{{"aid", kAid}}));
    EXPECT_FALSE(info["data"]["item"]["hard"].contains("achievement")) << info.dump();
}

TEST_F(VerifiedResultE2eTest, AVerifierOverItsDeadlineIsEndedAndTheOthersStillGetTheirVerdicts) {
    // Two workers, three reports: the third waits for a worker that a stalled verifier holds.
    StartServer(QUORLIN_VERIFY_STALL_EXE, 300);
    // Verdicts are looked up by device and client id, so the same play under three ids makes three
    // separate verifications.
    for (const char* id : {"a", "b", "c"})
        Report(id, s_replay.summary, Gzipped(s_replay));
    server->WaitForVerifications();
    for (const char* id : {"a", "b", "c"}) {
        const auto verdict = VerdictOf(id);
        EXPECT_EQ(verdict.status, VerdictStore::kRejected) << id;
        // Two verifiers are ended after about 300 ms, and only then does the third get a worker,
        // to be ended after about 600 ms. Its verdict shows that a worker goes on after a verifier
        // was killed.
        EXPECT_NE(verdict.reason.find("took longer than 300 ms"), std::string::npos) << verdict.reason;
    }
    EXPECT_TRUE(BestScores().empty());
}

TEST_F(VerifiedResultE2eTest, WhatAStoppedServerLeftPendingIsVerifiedByTheNextStart) {
    // A verifier that never ends and a deadline far off: the stop ends it, the result stays pending.
    StartServer(QUORLIN_VERIFY_STALL_EXE, 600'000);
    Report("across-restart", s_replay.summary, Gzipped(s_replay));
    // Stop keeps the server object, so its database can still be asked for the verdict below. The
    // 600000 ms deadline is ten minutes away, so it is the stop that ends the verifier and no
    // rejection is stored.
    server->Stop();
    EXPECT_EQ(VerdictOf("across-restart").status, VerdictStore::kPending);

    StartServer(QUORLIN_VERIFY_EXE);
    // Nothing is reported again after the restart, so the verdict and the score can come only from
    // what the first server put in the database.
    server->WaitForVerifications();
    EXPECT_EQ(VerdictOf("across-restart").status, VerdictStore::kVerified) << VerdictOf("across-restart").reason;
    EXPECT_EQ(BestScores().at(s_hard.sid), s_replay.summary.score);
}

} // namespace
} // namespace QuorlinE2e
