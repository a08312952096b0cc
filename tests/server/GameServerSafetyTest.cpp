// What the server must refuse: unsigned requests, oversized or hostile bodies, malformed JSON,
// and paths that leave the content directory.
#include "ServerFixture.h"

#include "server/ServerDatabase.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

using namespace ServerTest;

namespace {

struct Endpoint {
    const char* method;
    const char* path;
};

const Endpoint kEndpoints[] = {
    {"GET", "/quorlin/stage/list"},
    {"GET", "/quorlin/stage/info"},
    {"POST", "/quorlin/stage/unlocking"},
    {"POST", "/quorlin/song/unlock"},
    {"POST", "/quorlin/result/report"},
    {"GET", "/common/unique_device_id"},
    {"GET", "/common/time/sync"},
    {"GET", "/app_config"},
    {"GET", "/app_config/advertise"},
    {"POST", "/common/push/token"},
    {"POST", "/service/log/event"},
};

// Writes `request` on a fresh connection and reads until the server closes it (the refusals
// below all close the connection); a bounded wait guards against a server that does not.
std::string RawExchange(int port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        timeval limit{30, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        (void)!::write(fd, request.data(), request.size());
        char buffer[4096];
        ssize_t n = 0;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            answer.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

} // namespace

TEST_F(ServerFixture, EveryEndpointRefusesAMissingOrWrongSignature) {
    StartServer();
    const std::string good = Signed("", "dev-A"); // "?..." with a valid jms for dev-A
    std::string tamperedTime = good;
    tamperedTime.replace(tamperedTime.find(std::to_string(kNowMs)), 13, std::to_string(kNowMs + 1));
    std::string otherDevice = good;
    otherDevice.replace(otherDevice.find("dev-A"), 5, "dev-B");
    const std::string noSignature = good.substr(0, good.find("&jms="));
    const std::string withoutTs = "?unique_device_id=dev-A&jms=" + good.substr(good.find("&jms=") + 5);

    const std::pair<const char*, std::string> queries[] = {
        {"no jms", noSignature}, {"ts changed", tamperedTime}, {"device id changed", otherDevice}, {"no ts", withoutTs},
        {"no query", ""},
    };
    for (const auto& endpoint : kEndpoints) {
        for (const auto& [name, query] : queries) {
            const std::string target = endpoint.path + query;
            const Answer a = std::string(endpoint.method) == "GET" ? Get(target) : Post(target, "{}");
            ExpectFailure(a, 403, std::string(endpoint.path) + ": " + name);
            EXPECT_EQ(a.envelope.value("status", 0), -2) << endpoint.path << ": " << name;
        }
    }
    // Nothing was written by the refused requests.
    EXPECT_TRUE(server->Database().UnlockedSongs("dev-A").empty());
    EXPECT_TRUE(server->Database().Events("dev-A").empty());
}

TEST_F(ServerFixture, SignatureIsCheckedOverTheDecodedDeviceId) {
    StartServer();
    // Device ids travel percent-encoded; the signature covers the decoded text.
    const std::string udid = "d\xC3\xA9v 1&x=y+z";
    const Json data = Data(Get(Signed("/common/time/sync", udid)));
    EXPECT_EQ(data["timestamp"], kNowMs);
    // A raw "+" is not a space: the same id sent with "+" for the space fails.
    std::string target = Signed("/common/time/sync", udid);
    target.replace(target.find("%20", target.find("unique_device_id=")), 3, "+");
    ExpectFailure(Get(target), 403);
    // A broken escape is a malformed request, not a crash.
    ExpectFailure(Get(Signed("/common/time/sync") + "&bad=%G1"), 400);
}

TEST_F(ServerFixture, MalformedJsonBodiesGetAFailureEnvelope) {
    StartServer();
    const std::pair<const char*, std::string> bodies[] = {
        {"empty", ""},
        {"truncated", R"({"aid": "a1")"},
        {"not JSON", "aid=a1"},
        {"array", R"(["a1"])"},
        {"null", "null"},
        {"aid a number", R"({"aid": 5})"},
        {"aid null", R"({"aid": null})"},
        {"invalid UTF-8", "{\"aid\": \"\xFF\xFE\"}"},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
    };
    for (const char* path : {"/quorlin/stage/unlocking", "/quorlin/result/report", "/common/push/token"}) {
        for (const auto& [name, body] : bodies)
            ExpectFailure(Post(Signed(path), body), 400, std::string(path) + ": " + name);
    }
    // Same for the event document once it is inflated.
    for (const auto& [name, body] : bodies) {
        const auto gz = Quorlin::Platform::Gzip::Compress(Quorlin::Platform::AsBytes(body));
        ExpectFailure(
            Post(Signed("/service/log/event"), Quorlin::Platform::ToString(gz), {{"Content-Encoding", "gzip"}}), 400,
            std::string("events: ") + name);
    }
    ExpectFailure(UploadEvents({{"header", Json::object()}}), 400, "no data list");
    ExpectFailure(UploadEvents({{"data", "x"}}), 400, "data not a list");
    // And the server is still serving.
    Data(Get(Signed("/common/time/sync")));
}

TEST_F(ServerFixture, EventBodiesMustBeIntactGzip) {
    StartServer();
    const auto gz = Quorlin::Platform::Gzip::Compress(Quorlin::Platform::AsBytes(R"({"data":[{"log_id":"x"}]})"));
    const std::string whole = Quorlin::Platform::ToString(gz);
    const std::pair<const char*, std::string> bodies[] = {
        {"plain JSON", R"({"data":[{"log_id":"x"}]})"},
        {"truncated gzip", whole.substr(0, whole.size() - 6)},
        {"gzip with garbage after it", whole + "garbage"},
    };
    for (const auto& [name, body] : bodies) {
        ExpectFailure(Post(Signed("/service/log/event"), body, {{"Content-Encoding", "gzip"}}), 400, name);
    }
    ExpectFailure(Post(Signed("/service/log/event"), whole, {{"Content-Encoding", "br"}}), 415, "brotli");
    EXPECT_TRUE(server->Database().Events("dev-A").empty());
    // Without the header the gzip magic is enough: the document is gzip by definition.
    EXPECT_EQ(Data(Post(Signed("/service/log/event"), whole))["stored"], 1);
}

TEST_F(ServerFixture, GzipBombIsRefusedWithoutInflatingIt) {
    auto config = Config();
    config.maxInflatedBytes = 1u << 20;
    StartServer(config);
    // 64 MiB of one repeated event compresses to well under the body cap.
    std::string huge = R"({"data":[)";
    const std::string event = R"({"log_id":null,"event":"x"},)";
    while (huge.size() < (64u << 20))
        huge += event;
    huge += R"({"event":"x"}]})";
    const auto gz = Quorlin::Platform::Gzip::Compress(Quorlin::Platform::AsBytes(huge), 9);
    ASSERT_LT(gz.size(), config.maxBodyBytes);

    const Answer a =
        Post(Signed("/service/log/event"), Quorlin::Platform::ToString(gz), {{"Content-Encoding", "gzip"}});
    ExpectFailure(a, 413);
    EXPECT_TRUE(server->Database().Events("dev-A").empty());
}

TEST_F(ServerFixture, OversizedAndUnmeasuredBodiesAreRefused) {
    auto config = Config();
    config.maxBodyBytes = 64u * 1024u;
    StartServer(config);
    const std::string big = R"({"aid":"a1","reason":"ad","pad":")" + std::string(70u * 1024u, 'x') + R"("})";
    ExpectFailure(Post(Signed("/quorlin/stage/unlocking"), big), 413, "over the cap");
    EXPECT_TRUE(server->Database().UnlockedSongs("dev-A").empty());

    // A chunked body, or one that runs to the end of the connection, has no length to check up
    // front: refused before it is read.
    const std::string body = R"({"aid":"a1","reason":"ad"})";
    char size[16];
    std::snprintf(size, sizeof size, "%zx", body.size());
    const std::string head =
        "POST " + SignedFor("POST", "/quorlin/stage/unlocking", body) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const std::string chunked = head + "Transfer-Encoding: chunked\r\n\r\n" + size + "\r\n" + body + "\r\n0\r\n\r\n";
    const std::string unmeasured = head + "Connection: close\r\n\r\n" + body;
    for (const std::string& request : {chunked, unmeasured}) {
        const std::string answer = RawExchange(server->Port(), request);
        EXPECT_EQ(answer.rfind("HTTP/1.1 411", 0), 0u) << answer;
        EXPECT_NE(answer.find("\"status\":-5"), std::string::npos) << answer;
    }
    EXPECT_TRUE(server->Database().UnlockedSongs("dev-A").empty());

    // Just under the cap is fine.
    const std::string fits = R"({"aid":"a1","reason":"ad","pad":")" + std::string(60u * 1024u, 'x') + R"("})";
    Data(Post(Signed("/quorlin/stage/unlocking"), fits));
}

TEST_F(ServerFixture, PathsOutsideTheFilesDirectoryAreRefused) {
    StartServer();
    const char* targets[] = {
        "/files/../catalogue.json",
        "/files/%2e%2e/catalogue.json",
        "/files/%2E%2E%2Fcatalogue.json",
        "/files/x%2F..%2F..%2Fcatalogue.json",
        "/files/..%5Ccatalogue.json",
        "/files/escape.bpm",     // a symbolic link to a file outside
        "/files/out/secret.txt", // through a linked directory outside
        "/files//song1.bpm",
        "/files/./song1.bpm",
        "/files/song1.bpm%00.png",
        "/files/%2Fetc%2Fpasswd",
        "/files/%zz",
        "/files/",
        "/files/covers", // a directory, not a file
    };
    for (const char* target : targets) {
        const Answer a = Get(target);
        EXPECT_TRUE(a.http == 400 || a.http == 404) << target << " -> " << a.http;
        EXPECT_EQ(a.body.find("secret"), std::string::npos) << target;
        EXPECT_EQ(a.body.find("items"), std::string::npos) << target;
    }
    EXPECT_EQ(Get("/files/song1.bpmd").http, 200); // the same server does serve what is inside
}

TEST_F(ServerFixture, ConnectionsInAllAndRequestsPerConnectionAreCapped) {
    auto config = Config();
    config.limits.maxConnections = 2;
    config.limits.maxRequestsPerConnection = 3;
    StartServer(config);
    // Three requests on one kept connection: the third answer closes it.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server->Port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string three = std::string("HEAD /files/song1.bpm HTTP/1.1\r\n\r\n") +
                              "HEAD /files/song1.bpm HTTP/1.1\r\n\r\n" + "HEAD /files/song1.bpm HTTP/1.1\r\n\r\n";
    ASSERT_EQ(::write(fd, three.data(), three.size()), static_cast<ssize_t>(three.size()));
    timeval limit{30, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    std::string answers;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
        answers.append(buffer, static_cast<std::size_t>(n));
    ::close(fd);
    std::size_t count = 0;
    for (std::size_t at = answers.find("HTTP/1.1 200"); at != std::string::npos;
         at = answers.find("HTTP/1.1 200", at + 1))
        ++count;
    EXPECT_EQ(count, 3u) << answers;
    EXPECT_EQ(answers.find("Connection: close"), answers.rfind("Connection: close")) << "only the last one";
    EXPECT_NE(answers.find("Connection: close"), std::string::npos);

    // Two connections held open: a third is answered 503 at once.
    const std::string hold = "GET /files/song1.bpm HTTP/1.1\r\n"; // an unfinished head
    std::vector<int> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(::socket(AF_INET, SOCK_STREAM, 0));
        ASSERT_EQ(::connect(held.back(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ASSERT_GT(::write(held.back(), hold.data(), hold.size()), 0);
    }
    // The server counts a connection once its accept loop has taken it, so the probe may need a
    // few tries; the bound only stops a broken server.
    bool refused = false;
    for (int i = 0; i < 1000 && !refused; ++i) {
        const std::string third =
            RawExchange(server->Port(), "GET /files/song1.bpm HTTP/1.1\r\nConnection: close\r\n\r\n");
        refused = third.rfind("HTTP/1.1 503", 0) == 0;
    }
    EXPECT_TRUE(refused);
    for (int fd2 : held)
        ::close(fd2);
}
