// Covers through the web cache from real servers on loopback: quorlin-server's content store
// and nginx. The first load is a 200 from the origin, a load after expiry a 304 served from
// disk, and a changed file is fetched again.
#include "tests/webcache/WebCacheFixture.h"

#include "tests/webcache/PeerServers.h"

namespace Korvo::WebCache::Testing {
namespace {

const std::filesystem::path kSprites = std::filesystem::path(QUORLIN_ASSETS_DIR) / "Sprites" / "PlayRoom";

class OriginServersTest : public WebCacheTest {
protected:
    void SetUp() override {
        WebCacheTest::SetUp();
        content = dataDir / "content";
        std::filesystem::create_directories(content / "files" / "covers");
        WriteFile(content / "catalogue.json", R"({"items": [], "filters": []})");
        std::filesystem::copy_file(kSprites / "cover_default.png", content / "files" / "covers" / "a1.png");
    }

    Outcome LoadCover(const std::string& url) {
        Outcome out;
        auto request = Make<Texture2DRequest>(url, out);
        request->Load(true, true, 30, true);
        EXPECT_TRUE(PumpUntil([&] { return out.calls > 0; })) << url;
        return out;
    }
    static std::pair<int, int> Size(const Outcome& out) {
        const auto* sprite = out.data ? out.data->As<Texture2DRequest::SpritePtr>() : nullptr;
        if (!sprite || !*sprite) return {0, 0};
        return {(*sprite)->Width(), (*sprite)->Height()};
    }

    // The same story for any origin; `freshSeconds` is how long it lets a copy be used.
    void RevalidationStory(const std::string& url, const std::filesystem::path& file) {
        const Outcome first = LoadCover(url);
        ASSERT_TRUE(first.success) << first.error;
        EXPECT_EQ(first.code, 200);
        EXPECT_EQ(first.source, ESourceType::Origin);
        EXPECT_EQ(Size(first), std::make_pair(420, 420));
        EXPECT_EQ(first.data->MemorySize, 512 * 512 * 4);
        EXPECT_FALSE(first.data->CacheInfo.etag.empty());
        EXPECT_FALSE(first.data->CacheInfo.lastmodified.empty());
        const std::string key = CacheKey::GetKey(url, "GET", ".*");
        const auto diskSize = static_cast<int64_t>(std::filesystem::file_size(file));
        ASSERT_TRUE(Cacher().GetDiskCacher().Index().Find(key));
        EXPECT_EQ(Cacher().GetDiskCacher().Index().Find(key)->size, diskSize);

        // Past its freshness, out of memory: revalidated, 304, read back from disk.
        Cacher().GetMemoryCacher().Collect(true, false);
        nowMs += 2LL * 24 * 3600 * 1000;
        const Outcome second = LoadCover(url);
        ASSERT_TRUE(second.success) << second.error;
        EXPECT_EQ(second.code, 304);
        EXPECT_EQ(second.source, ESourceType::Disk);
        EXPECT_EQ(Size(second), std::make_pair(420, 420));
        const auto entry = Cacher().GetDiskCacher().Index().Find(key);
        ASSERT_TRUE(entry);
        EXPECT_EQ(entry->size, diskSize); // a 304's empty body does not shrink the entry
        EXPECT_GT(entry->cacheinfo.expires, NowSeconds());
        EXPECT_FALSE(entry->Locked());

        // The file changes on the server: a full answer with the new picture.
        std::filesystem::copy_file(kSprites / "star_off.png", file, std::filesystem::copy_options::overwrite_existing);
        Cacher().GetMemoryCacher().Collect(true, false);
        nowMs += 2LL * 24 * 3600 * 1000;
        const Outcome third = LoadCover(url);
        ASSERT_TRUE(third.success) << third.error;
        EXPECT_EQ(third.code, 200);
        EXPECT_EQ(third.source, ESourceType::Origin);
        EXPECT_EQ(Size(third), std::make_pair(96, 96));
        EXPECT_NE(third.data->CacheInfo.etag, first.data->CacheInfo.etag);
        EXPECT_EQ(ReadFile(cacheDir / key), ReadFile(file));

        // And from memory while fresh.
        const Outcome fourth = LoadCover(url);
        EXPECT_EQ(fourth.source, ESourceType::Memory);
        EXPECT_EQ(fourth.data, third.data);
    }

    std::filesystem::path content;
};

TEST_F(OriginServersTest, QuorlinServerCoversRevalidate) {
    ServerTest::ServerProcess server(
        {"--port", "0", "--content", content.string(), "--db", (dataDir / "server.db").string()});
    ASSERT_TRUE(server.Listening());
    RevalidationStory("http://127.0.0.1:" + std::to_string(server.port) + "/files/covers/a1.png",
                      content / "files" / "covers" / "a1.png");
}

TEST_F(OriginServersTest, NginxCoversRevalidate) {
    NginxProcess nginx(dataDir / "nginx", content / "files", 60);
    if (!nginx.Started()) GTEST_SKIP() << nginx.Why();
    RevalidationStory(nginx.BaseUrl() + "/covers/a1.png", content / "files" / "covers" / "a1.png");
}

TEST_F(OriginServersTest, BrokenAndOversizedPicturesFail) {
    WriteFile(content / "files" / "covers" / "broken.png", "not a picture at all");
    // A PNG header claiming 4096 x 4096: refused before decoding.
    std::string huge = ReadFile(kSprites / "cover_default.png");
    huge[16] = 0, huge[17] = 0, huge[18] = 0x10, huge[19] = 0;
    WriteFile(content / "files" / "covers" / "huge.png", huge);
    ServerTest::ServerProcess server(
        {"--port", "0", "--content", content.string(), "--db", (dataDir / "server.db").string()});
    ASSERT_TRUE(server.Listening());
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port) + "/files/covers/";
    for (const char* name : {"broken.png", "huge.png"}) {
        const Outcome out = LoadCover(base + name);
        EXPECT_FALSE(out.success) << name;
        EXPECT_EQ(out.code, 200) << name;
        EXPECT_FALSE(out.error.empty()) << name;
        EXPECT_FALSE(std::filesystem::exists(cacheDir / CacheKey::GetKey(base + name, "GET", ".*"))) << name;
    }
}

} // namespace
} // namespace Korvo::WebCache::Testing
