// The dispatcher against a loopback server whose answers the test chooses: merging, the
// caches' order, revalidation, cancelling and what counts as an error.
#include "tests/webcache/WebCacheFixture.h"

#include <atomic>

#include "tests/support/TestHttpServer.h"
#include "webcache/Utils.h"

namespace Korvo::WebCache::Testing {
namespace {

using Quorlin::Testing::TestHttpServer;

// Runs real transfers against a local server that the test can change between requests. Tests
// queue requests, then run frames until the callbacks have filled their outcomes, and check three
// views of the result: the outcome, the requests the server saw and the files on disk. Moving
// nowMs makes copies go stale without waiting.
class DispatchTest : public WebCacheTest {
protected:
    void SetUp() override {
        WebCacheTest::SetUp();
        server = std::make_unique<TestHttpServer>([this](httplib::Server& s, TestHttpServer&) {
            // ETag "v<version>": 304 when the client sends the current one.
            s.Get("/etag", [this](const httplib::Request& req, httplib::Response& res) {
                const std::string etag = "\"v" + std::to_string(version.load()) + "\"";
                res.set_header("ETag", etag);
                res.set_header("Cache-Control", cacheControl);
                if (req.get_header_value("If-None-Match") == etag) {
                    res.status = 304;
                    return;
                }
                res.set_content("body v" + std::to_string(version.load()), "text/plain");
            });
            s.Get("/expires", [](const httplib::Request&, httplib::Response& res) {
                res.set_header("Expires", "Wed, 21 Oct 2015 07:28:00 GMT");
                res.set_content("old", "text/plain");
            });
            s.Get("/bad-expires", [](const httplib::Request&, httplib::Response& res) {
                res.set_header("Expires", "0");
                res.set_content("old", "text/plain");
            });
            s.Get("/plain",
                  [](const httplib::Request&, httplib::Response& res) { res.set_content("plain", "text/plain"); });
            s.Get("/nocache", [](const httplib::Request&, httplib::Response& res) {
                res.set_header("Cache-Control", "no-cache");
                res.set_content("fresh", "text/plain");
            });
            s.Get("/empty404", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
        });
        ASSERT_TRUE(server->Started());
    }
    void TearDown() override {
        server.reset();
        WebCacheTest::TearDown();
    }
    std::string Url(const std::string& path) const { return server->BaseUrl() + path; }
    // Counts what reached the server, revalidations answered with 304 included.
    int Hits(const std::string& path) {
        int n = 0;
        for (const auto& r : server->Requests())
            n += r.path == path ? 1 : 0;
        return n;
    }
    // Hashes the whole address with the method, giving the name that the memory cache, the index
    // and the cached file share.
    std::string Key(const std::string& path) const { return CacheKey::GetKey(Url(path), "GET", ".*"); }

    // Handlers use version and cacheControl, which are destroyed before this member, so TearDown
    // stops the server first.
    std::unique_ptr<TestHttpServer> server;
    // Atomic because the server's handlers read it while a test may set it.
    std::atomic<int> version{1};
    std::string cacheControl = "max-age=60";
};

TEST_F(DispatchTest, SameAddressInOneFrameIsOneTransferWithOneResult) {
    // Declared before the requests so that the outcomes outlive them, as the callbacks write into
    // them.
    Outcome a, b;
    auto first = Make(Url("/plain"), a);
    auto second = Make(Url("/plain"), b);
    first->Load();
    second->Load();
    // Both loads are queued before the first frame runs, which is what lets them merge.
    ASSERT_TRUE(PumpUntil([&] { return a.calls && b.calls; }));
    EXPECT_EQ(Hits("/plain"), 1);
    EXPECT_TRUE(a.success && b.success);
    EXPECT_EQ(a.code, 200);
    EXPECT_EQ(a.data, b.data); // one shared result
    EXPECT_EQ(Text(a), "plain");
    EXPECT_EQ(a.source, ESourceType::Origin);
    // Only the merged one counts as a hit.
    EXPECT_EQ(Cacher().Statistics().Hits("origin"), 1);
    EXPECT_EQ(Cacher().Statistics().Total(), 2);

    // Next: from memory, at once, without a transfer.
    const Outcome again = Fetch(Url("/plain"));
    EXPECT_EQ(again.source, ESourceType::Memory);
    EXPECT_EQ(again.data, a.data);
    EXPECT_EQ(Hits("/plain"), 1);
}

TEST_F(DispatchTest, AStaleMemoryCopyIsRevalidatedAndServedFromMemory) {
    const Outcome first = Fetch(Url("/etag"));
    ASSERT_TRUE(first.success);
    EXPECT_EQ(first.data->CacheInfo.expires, NowSeconds() + 60);
    // One second past the max-age of 60, so the copy is stale.
    nowMs += 61'000;
    const Outcome second = Fetch(Url("/etag"));
    EXPECT_TRUE(second.success);
    EXPECT_EQ(second.code, 0); // a memory copy has no transfer of its own
    EXPECT_EQ(second.source, ESourceType::Memory);
    // The same object as before: the 304 renewed its expiry in place instead of building a new
    // result.
    EXPECT_EQ(second.data, first.data);
    EXPECT_EQ(second.data->CacheInfo.expires, NowSeconds() + 60);
    EXPECT_FALSE(second.data->Locked());
    const auto requests = server->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].headers.find("If-None-Match")->second, "\"v1\"");
    // A revalidation served from memory leaves the disk entry alone.
    const auto entry = Cacher().GetDiskCacher().Index().Find(Key("/etag"));
    ASSERT_TRUE(entry);
    // A 304 has no body; a size of 0 here would mean the empty answer had replaced the 7 bytes of
    // "body v1".
    EXPECT_EQ(entry->size, 7);
    EXPECT_EQ(ReadFile(cacheDir / Key("/etag")), "body v1");
}

TEST_F(DispatchTest, AStaleDiskCopyIsRevalidatedAndReadFromDisk) {
    ASSERT_TRUE(Fetch(Url("/etag")).success);
    // Empties memory although the copy is still fresh, so the next request has to look on disk.
    Cacher().GetMemoryCacher().Collect(true, false);
    nowMs += 61'000;
    const Outcome second = Fetch(Url("/etag"));
    EXPECT_TRUE(second.success);
    EXPECT_EQ(second.code, 304);
    EXPECT_EQ(second.source, ESourceType::Disk);
    EXPECT_EQ(Text(second), "body v1");
    const auto entry = Cacher().GetDiskCacher().Index().Find(Key("/etag"));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->size, 7);
    EXPECT_EQ(entry->cacheinfo.expires, NowSeconds() + 60);
    EXPECT_FALSE(entry->Locked());

    // A changed file is fetched again, whole.
    version = 2;
    // Memory may hold the copy just read from disk and would be asked first, so it is cleared
    // again.
    Cacher().GetMemoryCacher().Collect(true, false);
    nowMs += 61'000;
    const Outcome third = Fetch(Url("/etag"));
    // The client still sends v1, which no longer matches, so the server answers 200 with a full
    // body.
    EXPECT_EQ(third.code, 200);
    EXPECT_EQ(third.source, ESourceType::Origin);
    EXPECT_EQ(Text(third), "body v2");
    EXPECT_EQ(ReadFile(cacheDir / Key("/etag")), "body v2");
}

TEST_F(DispatchTest, LocksAreReleasedAfterEveryAnswer) {
    ASSERT_TRUE(Fetch(Url("/etag")).success);
    // The origin changes: the revalidation gets a 200.
    version = 2;
    nowMs += 61'000;
    Cacher().GetMemoryCacher().Collect(true, false);
    ASSERT_EQ(Fetch(Url("/etag")).code, 200);
    EXPECT_FALSE(Cacher().GetDiskCacher().Index().Find(Key("/etag"))->Locked());

    // The origin fails: the memory copy (left over from a request not allowed to replace it)
    // is not left locked either.
    nowMs += 61'000;
    // Both are worked out now because the helpers need the live server's address, and the server
    // is about to be destroyed.
    const std::string url = Url("/etag");
    const std::string key = Key("/etag");
    server.reset();
    const Outcome failed = Fetch(url, true, false);
    EXPECT_FALSE(failed.success);
    const auto memory = Cacher().GetMemoryCacher().Get(key);
    ASSERT_TRUE(memory);
    EXPECT_FALSE(memory->Locked());
    // A locked entry would survive this forced collection, so its absence afterwards shows that
    // the lock is really gone.
    Cacher().GetMemoryCacher().Collect(true, false);
    EXPECT_FALSE(Cacher().GetMemoryCacher().HasKey(key));
}

TEST_F(DispatchTest, ExpiryFollowsTheAnswer) {
    struct Case {
        const char* path;
        int64_t expires; // relative to now unless absolute
        bool absolute;
        bool onDisk;
    };
    // 1445412480 is the date sent by /expires in seconds since 1970; INT32_MIN is the earliest
    // time a 32-bit field can hold, so it reads as long past.
    const Case cases[] = {
        {"/etag", 60, false, true},                // max-age=60
        {"/plain", 7 * 24 * 3600, false, true},    // nothing said: a week
        {"/expires", 1445412480, true, true},      // the date as sent
        {"/bad-expires", INT32_MIN, true, true},   // unreadable: stale at once
        {"/nocache", 7 * 24 * 3600, false, false}, // kept a week in memory, never on disk
    };
    for (const auto& c : cases) {
        const Outcome out = Fetch(Url(c.path));
        ASSERT_TRUE(out.success) << c.path;
        EXPECT_EQ(out.data->CacheInfo.expires, c.absolute ? c.expires : NowSeconds() + c.expires) << c.path;
        EXPECT_EQ(std::filesystem::exists(cacheDir / Key(c.path)), c.onDisk) << c.path;
    }
    // Unless a request asks for the disk whatever the answer says.
    Outcome out;
    // Otherwise the copy kept in memory would answer and nothing would be written.
    Cacher().GetMemoryCacher().Collect(true, false);
    Make(Url("/nocache"), out)->Load(true, true, 10, false);
    ASSERT_TRUE(PumpUntil([&] { return out.calls > 0; }));
    EXPECT_TRUE(std::filesystem::exists(cacheDir / Key("/nocache")));
}

TEST_F(DispatchTest, ErrorsReachTheCallbackAndNothingIsCached) {
    struct Case {
        std::string url;
        int64_t code;
        std::string error;
    };
    // A code of 0 means that no transfer gave an answer: the address was refused by its scheme.
    // httpx shows that the scheme must match whole and not just start with http, and the file
    // addresses show that local files can't be pulled into the cache, even one that exists.
    const Case cases[] = {
        {Url("/status/404"), 404, ""},
        {Url("/empty404"), 404, ""},
        {Url("/status/500"), 500, ""},
        {"ftp://127.0.0.1/a", 0, "Invalid url"},
        {"httpx://127.0.0.1/a", 0, "Invalid url"},
        {"file:///etc/hostname", 0, "Invalid url"},
        {"file://" + (std::filesystem::path(QUORLIN_ASSETS_DIR) / "Sprites/PlayRoom/cover_default.png").string(), 0,
         "Invalid url"},
    };
    for (const auto& c : cases) {
        const Outcome out = Fetch(c.url);
        EXPECT_EQ(out.calls, 1) << c.url;
        EXPECT_FALSE(out.success) << c.url;
        EXPECT_EQ(out.code, c.code) << c.url;
        if (!c.error.empty()) {
            EXPECT_EQ(out.error, c.error) << c.url;
        }
        EXPECT_FALSE(out.data) << c.url;
        EXPECT_FALSE(Cacher().GetMemoryCacher().HasKey(CacheKey::GetKey(c.url, "GET", ".*"))) << c.url;
    }
    // Nothing outside was copied into the cache.
    EXPECT_FALSE(std::filesystem::exists(cacheDir / CacheKey::GetKey("file:///etc/hostname", "GET", ".*")));
}

TEST_F(DispatchTest, CancellingOneOfTwoMergedRequestsLeavesTheOther) {
    Outcome a, b;
    auto first = Make(Url("/bytes/100"), a);
    auto second = Make(Url("/bytes/100"), b);
    first->Load();
    second->Load();
    first->Cancel();
    // No frame has run since Cancel, so the callback was made inside it.
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(a.error, "Request aborted");
    ASSERT_TRUE(PumpUntil([&] { return b.calls > 0; }));
    EXPECT_TRUE(b.success);
    EXPECT_EQ(Text(b).size(), 100u);
    // Still 1 after the shared transfer finished: a cancelled request isn't told a second time.
    EXPECT_EQ(a.calls, 1);
}

TEST_F(DispatchTest, CancellingTheOnlyRequestAbortsItsTransfer) {
    Outcome out;
    auto request = Make(Url("/hang"), out);
    request->Load();
    Frame(); // the transfer starts
    // Makes sure there is a transfer to abort; cancelling a request still waiting would test
    // something else.
    ASSERT_EQ(Cacher().RunningTransfers(), 1u);
    request->Cancel();
    request->Cancel();
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(out.error, "Request aborted");
    // The callback comes at once but the transfer may wind down over later frames, so its end has
    // to be waited for.
    ASSERT_TRUE(PumpUntil([&] { return Cacher().RunningTransfers() == 0; }));
    EXPECT_EQ(out.calls, 1);
    // The slot is free again: even with room for one transfer, the next one runs.
    Cacher().SetRemoteFileLoadLimitCapcity(1);
    // Would not complete if the aborted transfer still held the single slot.
    const Outcome next = Fetch(Url("/plain"));
    EXPECT_TRUE(next.success);
}

TEST_F(DispatchTest, ALoadWhileLoadingChangesNothingAndSendSkipsTheCaches) {
    Outcome out;
    auto request = Make(Url("/plain"), out);
    request->Load();
    request->Load();
    ASSERT_TRUE(PumpUntil([&] { return out.calls > 0; }));
    // One more frame gives a wrongly queued second answer the chance to show up in the count.
    Frame();
    EXPECT_EQ(out.calls, 1);
    EXPECT_EQ(Hits("/plain"), 1);

    Outcome sent;
    auto direct = Make(Url("/plain"), sent);
    direct->Send(10);
    ASSERT_TRUE(PumpUntil([&] { return sent.calls > 0; }));
    // Memory has held this address since the first request, so an Origin source proves that Send
    // passed it by.
    EXPECT_EQ(sent.source, ESourceType::Origin);
    EXPECT_EQ(Hits("/plain"), 2);
    // No validators from the caches either.
    EXPECT_EQ(server->Requests().back().headers.count("If-None-Match"), 0u);
}

TEST_F(DispatchTest, AFailedDiskReadFallsBackToTheOrigin) {
    ASSERT_TRUE(Fetch(Url("/plain")).success);
    Cacher().GetMemoryCacher().Collect(true, false);
    // The file is still indexed and in time, but its read fails.
    WriteFile(dataDir / "neighbour", "stays");
    // The cached body is 5 bytes, over this limit, so reading it fails while index and file stay
    // as they were.
    CacherSettings::MaxFileSize = 1;
    const Outcome out = Fetch(Url("/plain"));
    EXPECT_TRUE(out.success);
    EXPECT_EQ(out.source, ESourceType::Origin);
    EXPECT_EQ(Hits("/plain"), 2);
    EXPECT_EQ(ReadFile(dataDir / "neighbour"), "stays");
    EXPECT_EQ(ReadFile(cacheDir / Key("/plain")), "plain"); // written again from the origin
}

TEST_F(DispatchTest, CancelledDiskReadsFreeTheirSlots) {
    std::vector<std::string> paths;
    for (int i = 0; i < 12; ++i) {
        // Twelve different addresses give twelve keys, so the reads can't merge.
        paths.push_back("/bytes/" + std::to_string(10 + i));
        ASSERT_TRUE(Fetch(Url(paths.back())).success);
    }
    Cacher().GetMemoryCacher().Collect(true, false);
    Cacher().SetLocalFileLoadLimitCapcity(2);
    // Each round starts reads against a limit of two, so slots lost on cancelling would soon leave
    // none for the later rounds.
    for (int round = 0; round < 5; ++round) {
        // Sized once up front, because the requests keep writing to outs[i] and a reallocation
        // would move it.
        std::vector<Outcome> outs(paths.size());
        std::vector<std::shared_ptr<BytesRequest>> requests;
        for (size_t i = 0; i < paths.size(); ++i) {
            requests.push_back(Make(Url(paths[i]), outs[i]));
            requests.back()->Load();
        }
        Frame(); // two reads start
        for (auto& r : requests)
            r->Cancel();
        // Each is told once: aborted, or served by a read of its key left over from the round
        // before (a finished read completes whoever waits for the key).
        for (const auto& o : outs) {
            // Checked without a further frame: cancelling the requests still waiting must also
            // answer them at once, not just the two that had started.
            EXPECT_EQ(o.calls, 1);
            EXPECT_TRUE(o.success || o.error == "Request aborted") << o.error;
        }
        Frame();
    }
    // Later reads still run, from disk.
    const Outcome out = Fetch(Url(paths[0]));
    EXPECT_TRUE(out.success);
    // Reading from disk needs a slot, so this fails if the rounds used them up.
    EXPECT_EQ(out.source, ESourceType::Disk);
    EXPECT_TRUE(PumpUntil([&] { return Cacher().GetDiskCacher().GetTaskLimiter().Working() == 0; }));
}

TEST_F(DispatchTest, TheIndexIsWrittenWhenTheFirstFileIsCached) {
    EXPECT_FALSE(std::filesystem::exists(cacheDir / "caches.json"));
    ASSERT_TRUE(Fetch(Url("/plain")).success);
    // Read straight after the fetch, without a collection or a shutdown to trigger the save.
    const std::string index = ReadFile(cacheDir / "caches.json");
    EXPECT_NE(index.find("\"key\":\"" + Key("/plain") + "\""), std::string::npos) << index;
}

} // namespace
} // namespace Korvo::WebCache::Testing
