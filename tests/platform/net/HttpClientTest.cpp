/*
 * Runs the HTTP client against a test server that the fixture owns, so each test starts with a
 * fresh one. Requests go either through the blocking Perform or through PerformAsync, which
 * returns a handle and hands the response to a callback on another thread. A response keeps two
 * things apart: the error kind tells whether the transfer itself worked, the status code what the
 * server answered. Succeeded, Failed and ThrowIfFailed combine the two. The server's paths each
 * provoke one behaviour, such as hanging, dropping the connection or sending a body without a
 * length.
 */
#include "platform/net/HttpClient.h"
#include "platform/net/HttpError.h"

#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <future>
#include <thread>

using namespace Quorlin::Platform;
using Quorlin::Testing::TestHttpServer;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so a server that did not start shows
    // up once and not as a string of connection errors.
    void SetUp() override { ASSERT_TRUE(server.Started()); }

    HttpRequest Get(const std::string& path) {
        HttpRequest r;
        r.url = server.BaseUrl() + path;
        // Long enough not to matter on a slow machine, yet it still ends a stuck transfer. Tests
        // that need another limit overwrite it.
        r.timeoutMs = 10000;
        return r;
    }

    TestHttpServer server;
};

TEST_F(HttpClientTest, GetSendsHeadersAndReadsStatusHeadersAndBody) {
    HttpRequest r = Get("/echo?a=1");
    r.SetHeader("X-Quorlin", "one");
    r.SetHeader("x-quorlin", "two"); // same header, other case: replaced, not doubled
    HttpResponse res = HttpClient::Perform(r);
    ASSERT_EQ(res.error, HttpErrorKind::None) << res.errorText;
    EXPECT_EQ(res.statusCode, 200);
    EXPECT_TRUE(res.Succeeded());
    EXPECT_EQ(res.Header("content-type").value_or(""), "application/json");
    auto j = nlohmann::json::parse(res.body);
    EXPECT_EQ(j["method"], "GET");
    EXPECT_EQ(j["params"]["a"], "1");
    EXPECT_EQ(j["headers"]["X-Quorlin"], "two");
}

TEST_F(HttpClientTest, PostSendsRawBodyBytesAndReportsUploadProgress) {
    HttpRequest r = Get("/echo");
    r.method = HttpMethod::Post;
    // The length 7 is given because the literal contains a zero byte; without it the string would
    // end after "bin".
    r.body = std::string("bin\0ary", 7) + std::string(50000, 'x');
    r.SetHeader("Content-Type", "application/octet-stream");
    uint64_t lastUp = 0, lastUpTotal = 0;
    r.onUploadProgress = [&](uint64_t now, uint64_t total) {
        EXPECT_GE(now, lastUp);
        lastUp = now;
        lastUpTotal = total;
    };
    HttpResponse res = HttpClient::Perform(r);
    ASSERT_EQ(res.error, HttpErrorKind::None) << res.errorText;
    auto j = nlohmann::json::parse(res.body);
    EXPECT_EQ(j["method"], "POST");
    EXPECT_EQ(j["body"].get<std::string>(), r.body);
    // The last report must cover the whole body, 7 + 50000 = 50007 bytes.
    EXPECT_EQ(lastUp, r.body.size());
    EXPECT_EQ(lastUpTotal, r.body.size());

    // An empty POST still is a POST with no body.
    r.body.clear();
    // The request still carries the upload callback, and lastUp still stands at 50007, so a
    // progress report of 0 bytes for this empty body would fail the test.
    res = HttpClient::Perform(r);
    j = nlohmann::json::parse(res.body);
    EXPECT_EQ(j["method"], "POST");
    EXPECT_EQ(j["body"], "");
    EXPECT_EQ(j["headers"]["Content-Length"], "0");
}

TEST_F(HttpClientTest, ErrorStatusesAreAnswersButFailAndRaise) {
    for (long code : {404L, 500L, 503L}) {
        HttpResponse res = HttpClient::Perform(Get("/status/" + std::to_string(code)));
        // The server did answer, so the transfer counts as sound and only the status marks the
        // failure.
        EXPECT_EQ(res.error, HttpErrorKind::None);
        EXPECT_EQ(res.statusCode, code);
        EXPECT_EQ(res.body, "status " + std::to_string(code));
        EXPECT_FALSE(res.Succeeded());
        EXPECT_TRUE(res.Failed());
        // The exception is caught by hand because its fields are checked too: a kind of None
        // together with a status tells a bad answer from a broken transfer.
        try {
            HttpError::ThrowIfFailed(res);
            ADD_FAILURE() << code << " did not raise";
        } catch (const HttpError& e) {
            EXPECT_EQ(e.Kind(), HttpErrorKind::None);
            EXPECT_EQ(e.StatusCode(), code);
        }
    }
    // 204 is no error status, but not the 200 callers want either.
    HttpResponse noContent = HttpClient::Perform(Get("/status/204"));
    // Failed and Succeeded are not opposites. A 204 is neither, so calling code has to ask for the
    // one it means.
    EXPECT_FALSE(noContent.Failed());
    EXPECT_FALSE(noContent.Succeeded());
}

TEST_F(HttpClientTest, TransportFailuresAreClassifiedAndLeaveNoPartialBody) {
    // A port nobody listens on: take a free one from a server that is gone again.
    std::string deadUrl;
    {
        TestHttpServer gone;
        deadUrl = gone.BaseUrl() + "/echo";
    }
    struct Case {
        std::string name, url;
        int64_t timeoutMs;
        // A cap of 0 leaves the request's default limit in place.
        uint64_t cap;
        HttpErrorKind kind;
    };
    const std::string base = server.BaseUrl();
    // The two size rows take different paths. For /bytes/5000 the announced length already exceeds
    // 1000, while /slow/8 sends 8 * 1024 = 8192 bytes without announcing a length, so the 4096
    // limit can only be noticed by counting what arrives.
    const Case cases[] = {
        {"time-out", base + "/hang", 300, 0, HttpErrorKind::Timeout},
        {"dropped mid-body", base + "/drop", 10000, 0, HttpErrorKind::Connection},
        {"refused", deadUrl, 10000, 0, HttpErrorKind::Connection},
        {"announced length over cap", base + "/bytes/5000", 10000, 1000, HttpErrorKind::TooLarge},
        {"chunked body over cap", base + "/slow/8", 10000, 4096, HttpErrorKind::TooLarge},
        {"unsupported scheme", "ftp://127.0.0.1/x", 10000, 0, HttpErrorKind::Invalid},
        {"not a URL", "http://[::1", 10000, 0, HttpErrorKind::Invalid},
    };
    for (const auto& c : cases) {
        HttpRequest r;
        r.url = c.url;
        r.timeoutMs = c.timeoutMs;
        if (c.cap > 0) r.maxResponseBytes = c.cap;
        HttpResponse res = HttpClient::Perform(r);
        EXPECT_EQ(res.error, c.kind) << c.name << ": " << res.errorText;
        EXPECT_FALSE(res.errorText.empty()) << c.name;
        // Bytes received before the failure must not be left in the response, where a caller could
        // take them for a complete answer.
        EXPECT_TRUE(res.body.empty()) << c.name;
        EXPECT_TRUE(res.Failed()) << c.name;
        EXPECT_FALSE(res.Succeeded()) << c.name;
        EXPECT_THROW(HttpError::ThrowIfFailed(res), HttpError) << c.name;
    }
}

TEST_F(HttpClientTest, DownloadProgressIsMonotonicAndEndsAtTheTotal) {
    struct Case {
        std::string path;
        uint64_t size;
        bool lengthKnown;
    };
    for (const Case& c : {Case{"/bytes/300000", 300000, true}, Case{"/slow/20", 20 * 1024, false}}) {
        HttpRequest r = Get(c.path);
        uint64_t last = 0, lastTotal = 0;
        int calls = 0;
        r.onDownloadProgress = [&](uint64_t now, uint64_t total) {
            EXPECT_GE(now, last);
            last = now;
            lastTotal = total;
            ++calls;
        };
        HttpResponse res = HttpClient::Perform(r);
        ASSERT_EQ(res.error, HttpErrorKind::None) << res.errorText;
        EXPECT_EQ(res.body.size(), c.size);
        EXPECT_GT(calls, 0);
        EXPECT_EQ(last, c.size) << c.path;
        // A total of 0 stands for a length the server did not announce, as with the 20480 bytes of
        // /slow/20.
        EXPECT_EQ(lastTotal, c.lengthKnown ? c.size : 0u) << c.path;
    }
}

TEST_F(HttpClientTest, CancelAbortsAStalledDownloadAndDiscardsItsBytes) {
    HttpRequest r = Get("/stall");
    r.timeoutMs = 0; // only the cancel can end it
    std::promise<void> firstBytes;
    bool signalled = false;
    r.onDownloadProgress = [&](uint64_t now, uint64_t) {
        // Progress can be reported more than once, but setting a promise a second time throws,
        // hence the flag.
        if (now > 0 && !signalled) {
            signalled = true;
            firstBytes.set_value();
        }
    };
    std::promise<HttpResponse> result;
    auto transfer = HttpClient::PerformAsync(r, [&](HttpResponse res) { result.set_value(std::move(res)); });
    // Both waits are needed: the server must have reached its stall and the client must have
    // received at least one byte. Only then does the cancel meet a transfer with a partial body to
    // discard.
    ASSERT_TRUE(server.WaitForEvent("stall"));
    firstBytes.get_future().wait();
    transfer->Cancel();
    transfer->Wait();
    // A cancelled transfer still runs its completion callback, which is what fills this promise;
    // otherwise get would block or throw.
    HttpResponse res = result.get_future().get();
    EXPECT_EQ(res.error, HttpErrorKind::Cancelled);
    EXPECT_TRUE(res.body.empty());
}

TEST_F(HttpClientTest, CancelledBeforeStartNeverReachesTheServer) {
    HttpRequest r = Get("/echo");
    // The cancellation belongs to the request, so it can be set before any transfer exists, and
    // Perform has to notice it before it sends anything.
    r.cancellation.Cancel();
    HttpResponse res = HttpClient::Perform(r);
    EXPECT_EQ(res.error, HttpErrorKind::Cancelled);
    EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpClientTest, DroppingTheAsyncHandleCancelsAndJoins) {
    std::atomic<int> completions{0};
    // These two are plain variables written on the transfer's thread. Reading them below is sound
    // only because the handle's destructor has joined that thread by then.
    HttpErrorKind kind = HttpErrorKind::None;
    std::thread::id callbackThread;
    {
        auto transfer = HttpClient::PerformAsync(Get("/hang"), [&](HttpResponse res) {
            kind = res.error;
            callbackThread = std::this_thread::get_id();
            ++completions;
        });
        // The request has to be in flight before the scope ends; the closing brace then destroys
        // the handle, well before the ten-second limit could end the transfer as a time-out.
        ASSERT_TRUE(server.WaitForEvent("request:/hang"));
    }
    EXPECT_EQ(completions.load(), 1);
    EXPECT_EQ(kind, HttpErrorKind::Cancelled);
    EXPECT_NE(callbackThread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, CacheHeadersAndRedirectsExposeTheFinalAnswerOnly) {
    HttpResponse cached = HttpClient::Perform(Get("/cached"));
    EXPECT_EQ(cached.ETag().value_or(""), "\"v1-abc\"");
    EXPECT_EQ(cached.LastModified().value_or(""), "Wed, 21 Oct 2015 07:28:00 GMT");
    EXPECT_EQ(cached.CacheControl().value_or(""), "max-age=3600, public");
    EXPECT_FALSE(cached.Header("X-Missing").has_value());

    HttpResponse redirected = HttpClient::Perform(Get("/redirect"));
    EXPECT_EQ(redirected.statusCode, 200);
    // Location belongs to the 302 answer. Its absence shows that headers of the intermediate hop
    // are not mixed into the final response.
    EXPECT_FALSE(redirected.Header("Location").has_value());
    EXPECT_EQ(nlohmann::json::parse(redirected.body)["path"], "/echo");

    HttpRequest noFollow = Get("/redirect");
    noFollow.followRedirects = false;
    HttpResponse raw = HttpClient::Perform(noFollow);
    EXPECT_EQ(raw.statusCode, 302);
    EXPECT_TRUE(raw.Header("Location").has_value());
}

TEST_F(HttpClientTest, ParallelPerformsOnWorkerThreadsKeepTheirOwnAnswers) {
    constexpr int kThreads = 8;
    std::vector<std::thread> threads;
    std::vector<size_t> sizes(kThreads, 0);
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value because the loop goes on changing it. Each thread writes
        // only its own element of sizes, which is read after the joins, so no lock is needed.
        threads.emplace_back([&, i] {
            for (int round = 0; round < 4; ++round) {
                HttpResponse res = HttpClient::Perform(Get("/bytes/" + std::to_string(1000 * (i + 1))));
                // Every thread asks for a different size, 1000 to 8000 bytes, so an answer
                // delivered to the wrong thread would show up as a wrong length.
                if (res.Succeeded()) sizes[i] = res.body.size();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(sizes[i], static_cast<size_t>(1000 * (i + 1)));
}

} // namespace
