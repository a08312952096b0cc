#pragma once
// A small content directory written per test, a GameServer on 127.0.0.1 with a free port, and a
// client that signs its requests the way the game does. With QUORLIN_TEST_DB=postgresql the same
// tests run on PostgreSQL: each test gets a database of its own on the process's throw-away
// cluster (tests/support/PgCluster), and is skipped where PostgreSQL is not installed.
#include "content/fetch/DecryptorUtils.h"
#include "platform/core/PercentEncoding.h"
#include "platform/crypto/Bytes.h"
#include "platform/crypto/Gzip.h"
#include "server/GameServer.h"
#include "server/verify/VerdictStore.h"
#include "services/RequestSignature.h"
#include "services/ResultIntegrity.h"
#include "tests/support/PgCluster.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace ServerTest {

using Json = nlohmann::json;
namespace fs = std::filesystem;

constexpr int64_t kNowMs = 1700000000000;
// Base64 of three bytes: a replay field the server takes (it stays pending without a verifier).
inline const std::string kSomeReplay = "AAAA";
inline const std::string kBeatmapPlain = R"({"actions":[{"t":1000,"k":0}]})";

inline std::string PercentEncode(const std::string& text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

inline void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline Json Stage(const std::string& sid, const std::string& aid, int difficulty, const std::string& file) {
    return {{"sid", sid},
            {"aid", aid},
            {"title", "Song " + aid},
            {"difficulty", difficulty},
            {"hp", 100},
            {"genre", 3},
            {"beatmap", {{"url", "files/" + file + ".bpm"}, {"size", 1}, {"md5", "0123456789abcdef0123456789abcdef"}}},
            {"beatmap_data",
             {{"url", "files/" + file + ".bpmd"}, {"size", 1}, {"md5", "fedcba9876543210fedcba9876543210"}}},
            {"cover", {{"urls", {"files/covers/" + aid + ".png", "https://img.example/elsewhere.png"}}}}};
}

// Two songs: "a1" is locked behind an advertisement (easy "s1e", hard "s1h"), "a2" is free
// (normal "s2n"); one genre filter. Encrypted files for a1, and a file outside files/.
inline Json DefaultCatalogue() {
    return {{"items",
             {{{"aid", "a1"},
               {"genre", 3},
               {"restriction", {{"unlock_type", 1}, {"unlock_status", false}}},
               {"easy", {{"stage", Stage("s1e", "a1", 1, "song1")}}},
               {"hard", {{"stage", Stage("s1h", "a1", 3, "song1")}}}},
              {{"aid", "a2"}, {"genre", 4}, {"normal", {{"stage", Stage("s2n", "a2", 2, "song2")}}}}}},
            {"filters", {{{"id", "g3"}, {"type", 1}, {"title", "Rock"}, {"genre", 3}}}}};
}

// The backend this test process runs the server tests on.
inline bool OnPostgres() {
    const char* backend = std::getenv("QUORLIN_TEST_DB");
    return backend != nullptr && std::string(backend) == "postgresql";
}

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (OnPostgres()) {
            if (!QuorlinTest::PgCluster::Available()) GTEST_SKIP() << QuorlinTest::PgCluster::Why();
            pgDatabase = QuorlinTest::PgCluster::Shared().NewDatabase();
        }
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        root = fs::temp_directory_path() /
               ("quorlin-server-" + std::to_string(::getpid()) + "-" + info->test_suite_name() + "-" + info->name());
        fs::remove_all(root);
        content = root / "content";
        WriteText(content / "catalogue.json", DefaultCatalogue().dump());
        const auto beatmap =
            Korvo::Game::DecryptorUtils::Encryptor("song1.bpm", Quorlin::Platform::AsBytes(kBeatmapPlain));
        WriteText(content / "files" / "song1.bpm", Quorlin::Platform::ToString(beatmap));
        WriteText(content / "files" / "song1.bpmd", std::string(200000, 'm'));
        WriteText(root / "outside" / "secret.txt", "secret");
        fs::create_symlink(root / "outside" / "secret.txt", content / "files" / "escape.bpm");
        fs::create_directory_symlink(root / "outside", content / "files" / "out");
    }

    void TearDown() override {
        StopServer();
        fs::remove_all(root);
        if (!pgDatabase.empty()) QuorlinTest::PgCluster::Shared().DropDatabase(pgDatabase);
    }

    // Where a test keeps data across server restarts: `sqliteFile`, or the test's PostgreSQL
    // database.
    std::string DatabaseFor(const fs::path& sqliteFile) const {
        return pgDatabase.empty() ? sqliteFile.string() : pgDatabase;
    }

    Quorlin::Server::GameServerConfig Config() {
        Quorlin::Server::GameServerConfig config;
        config.databasePath = pgDatabase; // empty: a private in-memory database
        config.contentDir = content;
        config.clockMs = [] { return kNowMs; };
        // No verifier: a result with a replay stays pending until a test settles it
        // (SettlePendingAsVerified); the real verification is tested end to end.
        config.verifierPath = root / "no-verifier";
        config.requestLog = [this](const std::string& line) {
            std::lock_guard lock(logMutex);
            logLines.push_back(line);
        };
        return config;
    }

    // Every pending result as if its replay had been verified.
    void SettlePendingAsVerified() {
        Quorlin::Server::VerdictStore verdicts(server->Database());
        for (const int64_t id : verdicts.Pending(1000))
            verdicts.Decide(id, true, "", kNowMs);
    }

    void StartServer(Quorlin::Server::GameServerConfig config) {
        server = std::make_unique<Quorlin::Server::GameServer>();
        server->Start(std::move(config));
        client = std::make_unique<httplib::Client>("127.0.0.1", server->Port());
        client->set_read_timeout(30, 0);
    }
    void StartServer() { StartServer(Config()); }

    void StopServer() {
        client.reset();
        if (server) server->Stop();
        server.reset();
    }

    // path?...common...&jms=... signed for `udid` as a GET at `ts`, each call with a salt of its
    // own (the server accepts a salt once); extra pairs go first, as the game's own keys. Post()
    // re-signs such a target for its method and body (see ForRequest).
    static std::string Signed(const std::string& path, const std::string& udid = "dev-A",
                              const std::vector<std::pair<std::string, std::string>>& extra = {}, int64_t ts = kNowMs) {
        return SignedFor("GET", path, "", udid, extra, ts);
    }

    static std::string SignedFor(const std::string& method, const std::string& path, const std::string& body,
                                 const std::string& udid = "dev-A",
                                 const std::vector<std::pair<std::string, std::string>>& extra = {},
                                 int64_t ts = kNowMs, std::optional<uint32_t> salt = std::nullopt) {
        static std::atomic<uint32_t> nextSalt{1000};
        std::vector<std::pair<std::string, std::string>> params = extra;
        params.emplace_back("appname", "Quorlin2");
        params.emplace_back("channel", "Google Play");
        params.emplace_back("ts", std::to_string(ts));
        if (!udid.empty()) params.emplace_back("unique_device_id", udid);
        params.emplace_back(
            "jms", Korvo::Netwrok::RequestSignature::Sign(salt.value_or(nextSalt++), udid,
                                                          Korvo::Netwrok::RequestSignature::Utf16Length(udid), ts,
                                                          Korvo::Netwrok::RequestSignature::kDefaultSignatureConstant,
                                                          Korvo::Netwrok::SignedRequest{method, path, body}));
        std::string target = path + "?";
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (i > 0) target += "&";
            target += PercentEncode(params[i].first) + "=" + PercentEncode(params[i].second);
        }
        return target;
    }

    // A signed report target with the "rjm" the game computes for `body` (valid "score",
    // "full_score", "client_id" and "sid") on `udid`.
    static std::string ReportTarget(const Json& body, const std::string& udid = "dev-A") {
        const std::string rjm = Korvo::Netwrok::ResultIntegrity::Rjm(
            body.value("score", int64_t{0}), body.value("full_score", int64_t{0}), udid,
            body.value("client_id", std::string()), body.value("sid", std::string()));
        return Signed("/quorlin/result/report", udid, {{"rjm", rjm}});
    }

    // A target whose "jms" is a valid GET signature for its own path (what Signed() makes) is
    // signed again for `method` and `body`, same salt, device and time. Anything else (a
    // tampered or unsigned target) is left exactly as it is.
    static std::string ForRequest(const std::string& method, const std::string& target, const std::string& body) {
        using Korvo::Netwrok::RequestSignature;
        const std::size_t q = target.find('?');
        if (q == std::string::npos || method == "GET") return target;
        const std::string path = target.substr(0, q);
        std::map<std::string, std::string> query;
        std::string rest = target.substr(q + 1);
        while (!rest.empty()) {
            const std::size_t amp = rest.find('&');
            const std::string pair = rest.substr(0, amp);
            rest = amp == std::string::npos ? "" : rest.substr(amp + 1);
            const std::size_t eq = pair.find('=');
            if (eq == std::string::npos) continue;
            auto value = Quorlin::Platform::PercentDecodeStrict(pair.substr(eq + 1));
            if (value) query.emplace(pair.substr(0, eq), *value);
        }
        const std::string jms = query["jms"];
        const std::string udid = query["unique_device_id"];
        int64_t ts = 0;
        try {
            ts = std::stoll(query["ts"]);
        } catch (const std::exception&) {
            return target;
        }
        const auto st = RequestSignature::kDefaultSignatureConstant;
        if (!RequestSignature::Verify(jms, udid, ts, st, {"GET", path, ""})) return target;
        const std::string resigned = RequestSignature::Sign(
            *RequestSignature::Salt(jms), udid, RequestSignature::Utf16Length(udid), ts, st, {method, path, body});
        std::string out = target;
        out.replace(out.find("jms=" + jms), 4 + jms.size(), "jms=" + resigned);
        return out;
    }

    // The real clock, for servers that run on it (the executable).
    static int64_t RealNowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }

    struct Answer {
        int http = 0;
        Json envelope;
        std::string body;
        httplib::Headers headers;
    };

    static Answer Read(const httplib::Result& result) {
        Answer a;
        if (!result) {
            ADD_FAILURE() << "no answer: " << httplib::to_string(result.error());
            return a;
        }
        a.http = result->status;
        a.body = result->body;
        a.headers = result->headers;
        a.envelope = Json::parse(result->body, nullptr, false);
        return a;
    }

    Answer Get(const std::string& target, const httplib::Headers& headers = {}) {
        return Read(client->Get(target, headers));
    }
    Answer Post(const std::string& target, const std::string& body, const httplib::Headers& headers = {},
                const std::string& type = "application/json") {
        return Read(client->Post(ForRequest("POST", target, body), headers, body, type));
    }
    Answer PostJson(const std::string& target, const Json& body) { return Post(target, body.dump()); }

    Answer UploadEvents(const Json& document, const std::string& udid = "dev-A") {
        const auto gz = Quorlin::Platform::Gzip::Compress(Quorlin::Platform::AsBytes(document.dump()));
        return Post(Signed("/service/log/event", udid), Quorlin::Platform::ToString(gz), {{"Content-Encoding", "gzip"}},
                    "application/json;charset=utf-8");
    }

    // Expects a success envelope and returns its data.
    static Json Data(const Answer& a) {
        EXPECT_EQ(a.http, 200) << a.body;
        EXPECT_EQ(a.envelope.value("status", 0), 1) << a.body;
        return a.envelope.is_object() && a.envelope.contains("data") ? a.envelope["data"] : Json();
    }
    // Expects a failure envelope with this HTTP status.
    static void ExpectFailure(const Answer& a, int http, const std::string& context = "") {
        EXPECT_EQ(a.http, http) << context << " " << a.body;
        ASSERT_TRUE(a.envelope.is_object()) << context << " " << a.body;
        EXPECT_NE(a.envelope.value("status", 1), 1) << context;
        EXPECT_TRUE(a.envelope.contains("err_msg")) << context;
    }

    static const Json* Song(const Json& list, const std::string& aid) {
        for (const Json& song : list["items"]) {
            if (song.value("aid", "") == aid) return &song;
        }
        return nullptr;
    }

    fs::path root;
    fs::path content;
    std::string pgDatabase; // on PostgreSQL: the test's own database
    std::unique_ptr<Quorlin::Server::GameServer> server;
    std::unique_ptr<httplib::Client> client;
    std::mutex logMutex;
    std::vector<std::string> logLines;
};

} // namespace ServerTest
