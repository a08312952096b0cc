// The built quorlin-server against what an attacker or a careless load tester sends: raw bytes
// on loopback sockets, the real process, its request log read from its standard output.
#include "ServerFixture.h"
#include "ServerProcess.h"

#include <memory>

using namespace ServerTest;

namespace {

// Small limits so the deadlines show within a test; the body deadline is long on purpose: an
// answer that comes well before it was not waiting for the body.
const std::vector<std::string> kFastLimits = {"--header-timeout-ms", "800", "--idle-timeout-ms", "800",
                                              "--body-timeout-ms",   "800"};

class HostileInputTest : public ServerFixture {
protected:
    void StartProcess(std::vector<std::string> extra = kFastLimits) {
        std::vector<std::string> args = {"--port",         "0",    "--content",
                                         content.string(), "--db", DatabaseFor(root / "hostile.db")};
        args.insert(args.end(), extra.begin(), extra.end());
        process = std::make_unique<ServerProcess>(args);
        ASSERT_TRUE(process->Listening());
    }

    int Port() const { return process->port; }

    static std::string Request(const std::string& method, const std::string& target, const std::string& body = "",
                               const std::string& headers = "") {
        std::string r = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers;
        if (method == "POST" || !body.empty()) r += "Content-Length: " + std::to_string(body.size()) + "\r\n";
        return r + "\r\n" + body;
    }

    // One request on a fresh connection; the answer within `boundMs`.
    std::string Exchange(const std::string& request, int64_t boundMs = 10'000) {
        RawSocket s(Port());
        EXPECT_TRUE(s.Connected());
        s.Send(request);
        return s.ReadAnswer(boundMs);
    }

    static std::string Now(const std::string& method, const std::string& path, const std::string& body,
                           const std::string& udid = "dev-A",
                           const std::vector<std::pair<std::string, std::string>>& extra = {}) {
        return SignedFor(method, path, body, udid, extra, RealNowMs());
    }

    static std::string Gzip(const std::string& text) {
        return Quorlin::Platform::ToString(Quorlin::Platform::Gzip::Compress(Quorlin::Platform::AsBytes(text)));
    }

    // The server still answers a plain signed request.
    void ExpectAlive() {
        const std::string a = Exchange(Request("GET", Now("GET", "/common/time/sync", "")));
        EXPECT_EQ(StatusOf(a), 200) << a;
    }

    std::unique_ptr<ServerProcess> process;
};

std::string Nest(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

} // namespace

TEST_F(HostileInputTest, DeepNestingInEveryFieldIsRefusedWithoutCrashing) {
    StartProcess();
    const std::string deep = Nest(100'000);
    const std::string deepObject = [] {
        std::string s;
        for (int i = 0; i < 100'000; ++i)
            s += R"({"a":)";
        s += "1";
        s += std::string(100'000, '}');
        return s;
    }();
    // The event document: the top level, an event, its extra, the header.
    const std::string events[] = {
        deep,
        R"({"data":[)" + deep + "]}",
        R"({"data":[{"log_id":"x","extra":)" + deepObject + "}]}",
        R"({"data":[{"log_id":"x","extra":{"k":)" + deep + "}}]}",
        R"({"data":[],"header":)" + deepObject + "}",
        R"({"data":[],"header":{"k":)" + deep + "}}",
    };
    for (const std::string& doc : events) {
        const std::string body = Gzip(doc);
        const std::string a =
            Exchange(Request("POST", Now("POST", "/service/log/event", body), body, "Content-Encoding: gzip\r\n"));
        EXPECT_EQ(StatusOf(a), 400) << doc.substr(0, 40);
        EXPECT_NE(BodyOf(a).find("nests deeper"), std::string::npos) << BodyOf(a);
    }
    // Every JSON body of the API, nested in each member the route reads.
    const std::pair<const char*, std::string> bodies[] = {
        {"/quorlin/stage/unlocking", R"({"reason":"ad","aid":)" + deep + "}"},
        {"/quorlin/stage/unlocking", R"({"aid":"a1","reason":)" + deepObject + "}"},
        {"/quorlin/result/report", R"({"sid":"s1e","progress":1,"raids":)" + deep + "}"},
        {"/quorlin/result/report", R"({"sid":"s1e","progress":)" + deepObject + "}"},
        {"/common/push/token", R"({"token":)" + deep + "}"},
        {"/common/push/token", deepObject},
    };
    for (const auto& [path, body] : bodies) {
        const std::string a = Exchange(Request("POST", Now("POST", path, body), body));
        EXPECT_EQ(StatusOf(a), 400) << path;
    }
    // Exactly at the cap is fine: a document 64 levels deep (61 of them "extra") is stored.
    std::string atCap = R"({"data":[{"log_id":"cap","extra":)";
    for (int i = 0; i < 61; ++i)
        atCap += R"({"k":)";
    atCap += "1" + std::string(61, '}') + "}]}";
    const std::string body = Gzip(atCap);
    const std::string a =
        Exchange(Request("POST", Now("POST", "/service/log/event", body), body, "Content-Encoding: gzip\r\n"));
    EXPECT_EQ(StatusOf(a), 200) << a;
    ExpectAlive();
}

TEST_F(HostileInputTest, HeadsOverTheirLimitsAreRefusedAndNotKept) {
    StartProcess();
    struct Case {
        const char* name;
        std::string request;
        int status;
    };
    std::string manyHeaders;
    for (int i = 0; i < 100; ++i)
        manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    const Case cases[] = {
        {"40 MB of headers", Request("GET", "/files/song1.bpm", "", "X-Big: " + std::string(40u << 20, 'a') + "\r\n"),
         431},
        {"one 20 KiB header", Request("GET", "/files/song1.bpm", "", "X-Big: " + std::string(20 * 1024, 'a') + "\r\n"),
         431},
        {"100 headers", Request("GET", "/files/song1.bpm", "", manyHeaders), 431},
        {"10 KiB request line", Request("GET", "/files/" + std::string(10 * 1024, 'a')), 414},
        {"folded header", Request("GET", "/files/song1.bpm", "", "X-A: 1\r\n  folded\r\n"), 400},
        {"two different Content-Length", "POST /x HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc", 400},
        {"a Content-Length list that disagrees", "POST /x HTTP/1.1\r\nContent-Length: 2, 3\r\n\r\nabc", 400},
        {"chunked", "POST /x HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n", 411},
        {"HTTP/2 preface", "PRI * HTTP/2.0\r\n\r\nSM\r\n\r\n", 505},
        {"HTTP/3.0", "GET /files/song1.bpm HTTP/3.0\r\n\r\n", 505},
        {"raw non-ASCII in the path", "GET /files/\xFF\xFE\x01.bpm HTTP/1.1\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        RawSocket s(Port());
        s.Send(c.request); // may fail part way once the server has refused and closed
        const std::string a = s.ReadAnswer(10'000);
        EXPECT_EQ(StatusOf(a), c.status) << c.name << ": " << a.substr(0, 80);
        EXPECT_NE(BodyOf(a).find("\"status\":-"), std::string::npos) << c.name; // the envelope
    }
    // The same Content-Length twice means one thing and is fine.
    const std::string body = R"({"aid":"a1","reason":"ad"})";
    const std::string twice = "Content-Length: " + std::to_string(body.size()) + "\r\n";
    EXPECT_EQ(StatusOf(Exchange(Request("POST", Now("POST", "/quorlin/stage/unlocking", body), body, twice))), 200);
    ExpectAlive();

    // The log line of a path with raw bytes is escaped, and nothing after it is forged. The log
    // is read to its end, after the server has stopped.
    ASSERT_EQ(::kill(process->pid, SIGTERM), 0);
    bool seen = false;
    for (std::string line = process->Line(); !line.empty(); line = process->Line()) {
        if (line.find("GET /files/\\xff\\xfe\\x01.bpm 400") != std::string::npos) seen = true;
        EXPECT_EQ(line.find('\xFF'), std::string::npos) << line;
    }
    EXPECT_TRUE(seen);
}

TEST_F(HostileInputTest, AnOverCapBodyIsRefusedBeforeItIsSent) {
    StartProcess({"--body-timeout-ms", "60000"});
    const int64_t start = SteadyMs();
    const std::string a = Exchange("POST /quorlin/stage/unlocking?x HTTP/1.1\r\nContent-Length: 99999999\r\n\r\n");
    EXPECT_EQ(StatusOf(a), 413) << a;
    EXPECT_LT(SteadyMs() - start, 30'000) << "answered without waiting for the body";
}

TEST_F(HostileInputTest, SlowClientsDoNotStarveOthersAndAreCutOff) {
    StartProcess();
    // 30 slow heads and 30 slow bodies, each holding a connection open.
    std::vector<std::unique_ptr<RawSocket>> slow;
    for (int i = 0; i < 30; ++i) {
        slow.push_back(std::make_unique<RawSocket>(Port()));
        slow.back()->Send("GET /files/song1.bpm HTTP/1.1\r\nX-Slow: ");
    }
    for (int i = 0; i < 30; ++i) {
        const std::string body = R"({"aid":"a1","reason":"ad"})";
        slow.push_back(std::make_unique<RawSocket>(Port()));
        slow.back()->Send("POST " + Now("POST", "/quorlin/stage/unlocking", body, "slow-" + std::to_string(i)) +
                          " HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n{");
    }
    // Meanwhile every probe is answered at once.
    for (int i = 0; i < 10; ++i) {
        const std::string a = Exchange(Request("GET", Now("GET", "/quorlin/stage/list", "")), 5'000);
        EXPECT_EQ(StatusOf(a), 200) << "probe " << i;
    }
    // And the slow ones are cut off by the deadlines with a 408.
    for (auto& s : slow) {
        const std::string a = s->ReadAnswer(10'000);
        EXPECT_EQ(StatusOf(a), 408) << a.substr(0, 60);
        s->ReadToClose(5'000);
        EXPECT_TRUE(s->Closed());
    }
}

TEST_F(HostileInputTest, SigtermStopsPromptlyWhateverTheClientsDo) {
    StartProcess({"--header-timeout-ms", "60000", "--idle-timeout-ms", "60000", "--body-timeout-ms", "60000"});
    std::vector<std::unique_ptr<RawSocket>> clients;
    for (int i = 0; i < 20; ++i) {
        clients.push_back(std::make_unique<RawSocket>(Port()));
        clients.back()->Send(i % 2 == 0 ? "GET /files/song1.bpm HTTP/1.1\r\nX-Slow: "
                                        : "POST /x HTTP/1.1\r\nContent-Length: 100\r\n\r\n{");
    }
    RawSocket idle(Port()); // a keep-alive connection doing nothing
    ASSERT_EQ(StatusOf(Exchange(Request("GET", "/files/song1.bpm"))), 200);
    ASSERT_EQ(::kill(process->pid, SIGTERM), 0);
    int status = 0;
    ASSERT_TRUE(process->WaitWithin(2'000, status)) << "still running 2 s after SIGTERM";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(HostileInputTest, SignaturesAreFreshSingleUseAndBoundToTheRequest) {
    StartProcess();
    const int64_t now = RealNowMs();
    // Stale or far-future time stamps.
    for (int64_t ts : {int64_t{1}, int64_t{9'000'000'000'000'000'000}, now - 11 * 60 * 1000, now + 11 * 60 * 1000}) {
        const std::string a = Exchange(Request("GET", SignedFor("GET", "/quorlin/stage/list", "", "dev-A", {}, ts)));
        EXPECT_EQ(StatusOf(a), 403) << ts;
    }
    // Within the window either way is fine.
    EXPECT_EQ(
        StatusOf(Exchange(Request("GET", SignedFor("GET", "/quorlin/stage/list", "", "dev-A", {}, now - 60'000)))),
        200);
    // The same URL twice: the second is a replay.
    const std::string once = Now("GET", "/quorlin/stage/list", "");
    EXPECT_EQ(StatusOf(Exchange(Request("GET", once))), 200);
    const std::string replay = Exchange(Request("GET", once));
    EXPECT_EQ(StatusOf(replay), 403);
    EXPECT_NE(BodyOf(replay).find("already used"), std::string::npos);

    // A GET's signature does not authorise a POST, nor another path or body.
    const std::string report = R"({"sid":"s1e","progress":100,"score":999999})";
    const std::string getSigned = Now("GET", "/quorlin/result/report", "");
    EXPECT_EQ(StatusOf(Exchange(Request("POST", getSigned, report))), 403);
    const std::string otherBody = Now("POST", "/quorlin/result/report", R"({"sid":"s1e","progress":1})");
    EXPECT_EQ(StatusOf(Exchange(Request("POST", otherBody, report))), 403);
    const std::string otherPath = Now("POST", "/quorlin/stage/unlocking", report);
    std::string moved = otherPath;
    moved.replace(0, moved.find('?'), "/quorlin/result/report");
    EXPECT_EQ(StatusOf(Exchange(Request("POST", moved, report))), 403);
    // Nothing was stored.
    const std::string list = BodyOf(Exchange(Request("GET", Now("GET", "/quorlin/stage/list", ""))));
    EXPECT_EQ(list.find("top_progress"), std::string::npos) << list;

    // The device id and the time sync answer even a client whose clock is far off: that is how
    // it learns the time. A stale "ts" on anything else is refused.
    for (const char* path : {"/common/time/sync", "/common/unique_device_id"}) {
        EXPECT_EQ(StatusOf(Exchange(Request("GET", SignedFor("GET", path, "", "dev-A", {}, 1)))), 200) << path;
    }
    EXPECT_EQ(StatusOf(Exchange(Request("GET", SignedFor("GET", "/common/remote_config", "", "dev-A", {}, 1)))), 403);
}

TEST_F(HostileInputTest, ValuesOutsideTheirRangesAreRefused) {
    StartProcess();
    const std::pair<const char*, std::string> reports[] = {
        {"negative score", R"({"sid":"s1e","progress":50,"score":-1})"},
        {"progress over 100", R"({"sid":"s1e","progress":101})"},
        {"negative progress", R"({"sid":"s1e","progress":-1})"},
        {"negative count", R"({"sid":"s1e","progress":50,"miss":-3})"},
        {"long client id", R"({"sid":"s1e","progress":50,"client_id":")" + std::string(65, 'c') + "\"}"},
    };
    for (const auto& [name, body] : reports) {
        const std::string a = Exchange(Request("POST", Now("POST", "/quorlin/result/report", body), body));
        EXPECT_EQ(StatusOf(a), 400) << name << ": " << BodyOf(a);
    }
    // An unknown device id longer than 64 bytes is not adopted.
    const std::string longId(1024, 'd');
    const std::string a = Exchange(Request("GET", Now("GET", "/common/unique_device_id", "", longId)));
    EXPECT_EQ(StatusOf(a), 400) << BodyOf(a);
    // One of 8 KB does not even fit the request line.
    const std::string huge(8 * 1024, 'd');
    EXPECT_EQ(StatusOf(Exchange(Request("GET", Now("GET", "/common/unique_device_id", "", huge)))), 414);
    const std::string id64(64, 'e');
    EXPECT_EQ(StatusOf(Exchange(Request("GET", Now("GET", "/common/unique_device_id", "", id64)))), 200);
}

TEST_F(HostileInputTest, RangesFollowTheStandard) {
    StartProcess();
    const std::string size = std::to_string(200000); // song1.bpmd
    struct Case {
        const char* range;
        int status;
        std::string contentRange;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"bytes=0-9", 206, "bytes 0-9/" + size, 10},
        {"bytes=199990-", 206, "bytes 199990-199999/" + size, 10},
        {"bytes=-5", 206, "bytes 199995-199999/" + size, 5},
        {"bytes=199999-300000", 206, "bytes 199999-199999/" + size, 1},
        {"bytes=99999999-", 416, "bytes */" + size, 0},
        {"bytes=200000-200001", 416, "bytes */" + size, 0},
        {"bytes=0-1,5-6", 200, "", 200000}, // several ranges: the whole file
        {"bytes=9-1", 200, "", 200000},     // invalid: ignored
        {"items=0-1", 200, "", 200000},
    };
    for (const Case& c : cases) {
        const std::string a =
            Exchange(Request("GET", "/files/song1.bpmd", "", std::string("Range: ") + c.range + "\r\n"));
        EXPECT_EQ(StatusOf(a), c.status) << c.range;
        EXPECT_EQ(HeaderOf(a, "Content-Range"), c.contentRange) << c.range;
        EXPECT_EQ(BodyOf(a).size(), c.bytes) << c.range;
        EXPECT_EQ(HeaderOf(a, "Content-Length"), std::to_string(c.bytes)) << c.range;
    }
    // A range of a file that changed since (If-Range) gets the whole new file.
    const std::string stale =
        Exchange(Request("GET", "/files/song1.bpmd", "", "Range: bytes=0-9\r\nIf-Range: \"old\"\r\n"));
    EXPECT_EQ(StatusOf(stale), 200);
}

TEST_F(HostileInputTest, ConnectionsPerClientAreCappedAndKeepAliveLasts) {
    StartProcess({"--max-client-connections", "4"});
    std::vector<std::unique_ptr<RawSocket>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawSocket>(Port()));
        held.back()->Send(Request("GET", "/files/song1.bpm"));
        ASSERT_EQ(StatusOf(held.back()->ReadAnswer(5'000)), 200);
    }
    const std::string fifth = Exchange(Request("GET", "/files/song1.bpm"));
    EXPECT_EQ(StatusOf(fifth), 429) << fifth.substr(0, 60);
    // One kept connection serves a thousand requests without being closed.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(held[0]->Send(Request("HEAD", "/files/song1.bpm"))) << i;
        const std::string a = held[0]->ReadAnswer(5'000, true);
        ASSERT_EQ(StatusOf(a), 200) << i;
        ASSERT_EQ(HeaderOf(a, "Connection"), "") << i;
    }
}

TEST_F(HostileInputTest, EventIdsAreUniquePerDeviceAndUploadsAreBounded) {
    StartProcess();
    const std::string doc = Gzip(R"({"data":[{"log_id":"same-id","event":"x"}]})");
    for (const char* device : {"dev-A", "dev-B"}) {
        const std::string a = Exchange(
            Request("POST", Now("POST", "/service/log/event", doc, device), doc, "Content-Encoding: gzip\r\n"));
        EXPECT_EQ(StatusOf(a), 200) << device;
        EXPECT_NE(BodyOf(a).find("\"stored\":1"), std::string::npos) << device << ": " << BodyOf(a);
    }
    std::string many = R"({"data":[)";
    for (int i = 0; i < 1001; ++i)
        many += std::string(i > 0 ? "," : "") + R"({"event":"e"})";
    many += "]}";
    const std::string body = Gzip(many);
    const std::string a =
        Exchange(Request("POST", Now("POST", "/service/log/event", body), body, "Content-Encoding: gzip\r\n"));
    EXPECT_EQ(StatusOf(a), 413) << BodyOf(a);
}

TEST_F(HostileInputTest, AClientHangingUpMidDownloadEndsOnlyItsOwnConnection) {
    WriteText(content / "files" / "big.bpmd", std::string(8u << 20, 'b'));
    StartProcess();
    for (int i = 0; i < 5; ++i) {
        auto s = std::make_unique<RawSocket>(Port());
        ASSERT_TRUE(s->Send(Request("GET", "/files/big.bpmd")));
        s.reset(); // gone before the answer is out: the server's writes now fail
    }
    const std::string a = Exchange(Request("GET", "/files/song1.bpm"));
    EXPECT_EQ(StatusOf(a), 200);
    ExpectAlive();
}
