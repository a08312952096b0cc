// Song covers through the web cache: the default until the cover arrives, the earlier request
// cancelled, and covers released with the images that showed them.
#include "content/local/StoragedSpritesManager.h"

#include "platform/engine/Graphic.h"
#include "platform/engine/Node.h"
#include "tests/support/TestHttpServer.h"
#include "tests/webcache/WebCacheFixture.h"

namespace Korvo::Game {
namespace {

using Korvo::WebCache::CacherSettings;
using Quorlin::Platform::Image;
using Quorlin::Platform::Node;
using Quorlin::Testing::TestHttpServer;

// This one picture is served for every cover address, so the tests tell covers apart by aid and
// sprite, not by pixels.
const std::filesystem::path kCover = std::filesystem::path(QUORLIN_ASSETS_DIR) / "Sprites/PlayRoom/cover_default.png";

class StoragedSpritesManagerTest : public Korvo::WebCache::Testing::WebCacheTest {
protected:
    void SetUp() override {
        WebCacheTest::SetUp();
        // The handler below reads png when a request arrives, so it is filled before the server
        // starts.
        png = ReadFile(kCover);
        server = std::make_unique<TestHttpServer>([this](httplib::Server& s, TestHttpServer&) {
            // Only digits match, so a stage with a cover needs a numeric aid: "17" is served at
            // /cover/17.png.
            s.Get(R"(/cover/(\d+)\.png)",
                  [this](const httplib::Request&, httplib::Response& res) { res.set_content(png, "image/png"); });
        });
        image = Node::Create("Cover")->AddComponent<Image>();
        // The node starts inactive so that a test can see the loaded cover switch it on.
        image->GetNode()->SetActive(false);
        // The map belongs to a singleton and outlives a test. A cover left in it would be shown at
        // once, without the request that the next test counts.
        manager().SongsSpritesAidDic.clear();
    }
    void TearDown() override {
        manager().SongsSpritesAidDic.clear();
        server.reset();
        WebCacheTest::TearDown();
    }
    static StoragedSpritesManager& manager() { return StoragedSpritesManager::Instance(); }
    StageMetaModel Stage(const std::string& aid, bool withCover = true) const {
        StageMetaModel m;
        m.aid = aid;
        if (withCover) {
            CoverModel c;
            c.urls = std::vector<std::string>{server->BaseUrl() + "/cover/" + aid + ".png"};
            m.cover = c;
        }
        return m;
    }
    int Requests() { return static_cast<int>(server->Requests().size()); }
    // Compares the sprite objects themselves, so it is false while the image still shows the
    // default, even if the cover is already in the map.
    bool Shows(const std::string& aid) {
        const auto it = manager().SongsSpritesAidDic.find(aid);
        return it != manager().SongsSpritesAidDic.end() && image->GetSprite() == it->second;
    }

    std::string png;
    std::unique_ptr<TestHttpServer> server;
    // Not owned here: it goes away with its node, so a test that destroys the node has to clear
    // this pointer.
    Image* image = nullptr;
};

TEST_F(StoragedSpritesManagerTest, ShowsTheDefaultUntilTheCoverArrives) {
    const auto stage = Stage("17");
    // The returned lease keeps the cover in use. The first argument is the image's earlier lease,
    // null when there is none.
    auto lease = manager().TryLoadImage(nullptr, image, &stage, nullptr);
    ASSERT_TRUE(lease);
    ASSERT_TRUE(manager().SongDefaultCoverSprite());
    EXPECT_EQ(image->GetSprite(), manager().SongDefaultCoverSprite());
    ASSERT_TRUE(PumpUntil([&] { return Shows("17"); }));
    EXPECT_EQ(image->GetSprite()->Width(), 420);
    EXPECT_TRUE(image->GetNode()->ActiveSelf());
    ASSERT_TRUE(lease->Request() && lease->Request()->Data);
    EXPECT_EQ(lease->Request()->Data->UseCount(), 1);

    // A second image of the same song: from the known covers, no request.
    Image* other = Node::Create("Other")->AddComponent<Image>();
    auto second = manager().TryLoadImage(nullptr, other, &stage, nullptr);
    EXPECT_EQ(other->GetSprite(), image->GetSprite());
    EXPECT_EQ(Requests(), 1);
    EXPECT_EQ(manager().Users("17"), 2);

    // Released with the images: the cached picture is free for the memory budget again.
    const auto data = lease->Request()->Data;
    // With two users, dropping the first lease leaves the cover in the map. Dropping the second
    // brings the users to 0, removes the entry and gives up the cache's picture, whose use count
    // is read through the separate data handle.
    lease.reset();
    EXPECT_TRUE(manager().SongsSpritesAidDic.count("17"));
    second.reset();
    EXPECT_EQ(data->UseCount(), 0);
    EXPECT_FALSE(manager().SongsSpritesAidDic.count("17"));
    EXPECT_EQ(manager().Users("17"), 0);
}

TEST_F(StoragedSpritesManagerTest, NoCoverAddressKeepsTheDefaultAndRequestsNothing) {
    const auto bare = Stage("5", false);
    auto given = Quorlin::Platform::Sprite::Solid("given", 2, 2, {1, 0, 0, 1});
    // A stage without a cover, no stage at all and an empty address list each give an empty lease.
    // The image gets the sprite passed as the last argument or, if that is null, the manager's
    // default.
    EXPECT_FALSE(manager().TryLoadImage(nullptr, image, &bare, given));
    EXPECT_EQ(image->GetSprite(), given);
    EXPECT_FALSE(manager().TryLoadImage(nullptr, image, nullptr, nullptr));
    EXPECT_EQ(image->GetSprite(), manager().SongDefaultCoverSprite());
    auto empty = Stage("6");
    empty.cover->urls = std::vector<std::string>{};
    EXPECT_FALSE(manager().TryLoadImage(nullptr, image, &empty, nullptr));
    // One frame gives a wrongly queued request the chance to go out before the count is checked.
    Frame();
    EXPECT_EQ(Requests(), 0);
}

TEST_F(StoragedSpritesManagerTest, ANewCoverCancelsTheEarlierRequest) {
    const auto first = Stage("1"), second = Stage("2");
    auto lease = manager().TryLoadImage(nullptr, image, &first, nullptr);
    // Handing over the old lease lets the manager drop the first request. No frame has run since
    // it was made, so it is still waiting in the queue.
    lease = manager().TryLoadImage(std::move(lease), image, &second, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Shows("2"); }));
    // A few more frames, so that a late answer for the first cover would have time to replace the
    // second.
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_TRUE(Shows("2"));
    EXPECT_FALSE(manager().SongsSpritesAidDic.count("1"));
    EXPECT_EQ(Requests(), 1); // the first never left the queue
    EXPECT_EQ(manager().Users("1"), 0);

    // An image that goes away before its cover arrives is left alone.
    auto orphan = manager().TryLoadImage(nullptr, image, &first, nullptr);
    // The orphan lease is still held here, so the request has not been cancelled by its release
    // and has to cope with the missing image itself.
    Node::DestroyImmediate(image->GetNode());
    image = nullptr;
    for (int i = 0; i < 3; ++i)
        Frame();
    EXPECT_FALSE(manager().SongsSpritesAidDic.count("1"));
}

TEST_F(StoragedSpritesManagerTest, ReleasedCoversStayWithinTheMemoryBudget) {
    CacherSettings::MaxMemoryCacheSize = 4 << 20; // four covers of 512 x 512 x 4
    std::vector<StoragedSpritesManager::Texture2DRequest> leases;
    std::vector<StageMetaModel> stages;
    // All stages are added before any address is taken, because a growing vector would move them
    // and leave the pointers passed below dangling.
    for (int i = 0; i < 12; ++i)
        stages.push_back(Stage(std::to_string(100 + i)));
    for (const auto& s : stages) {
        Image* img = Node::Create("Row")->AddComponent<Image>();
        leases.push_back(manager().TryLoadImage(nullptr, img, &s, nullptr));
    }
    ASSERT_TRUE(PumpUntil([&] { return manager().SongsSpritesAidDic.size() == 12; }));
    auto& memory = Korvo::WebCache::WebCacher::Instance()->GetMemoryCacher();
    memory.Collect(false, true);
    // Twelve covers of 1 MiB are three times the budget, but the leases keep them in use and the
    // collection has to pass over them.
    EXPECT_EQ(memory.Count(), 12u); // every one on screen is kept
    leases.clear();
    memory.Collect(false, true);
    // One pass does not go all the way down: it leaves 6 of the 12 covers, 6 MiB, which is within
    // twice the budget of 4 MiB. The second pass below gets under the budget itself.
    EXPECT_LE(memory.GetTotalCacheSize(), CacherSettings::MaxMemoryCacheSize * 2);
    EXPECT_EQ(memory.Count(), 6u);
    memory.Collect(false, true);
    EXPECT_LE(memory.GetTotalCacheSize(), CacherSettings::MaxMemoryCacheSize);
    EXPECT_TRUE(manager().SongsSpritesAidDic.empty());
}

} // namespace
} // namespace Korvo::Game
