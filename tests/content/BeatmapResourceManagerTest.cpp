/*
 * Runs BeatmapResourceManager against a local content server and a temporary directory, checking
 * how a stage record becomes a parsed beatmap plus the address of a music file. A load takes one
 * of two routes: downloading both parts over HTTP, or reading a song the player added straight
 * from MyMusicStore. The manager is a singleton that outlives each test, so the fixture points it
 * at its own directory first and cancels whatever is still running at the end. Tasks make progress
 * only while the test drives them, which is why results are read after Finish or RunUntil.
 */
#include "content/fetch/BeatmapResourceManager.h"

#include "FetchFixture.h"

#include "content/local/MyMusicStore.h"

namespace Korvo::Game {
namespace {

using namespace Quorlin::Platform;
using QuorlinTest::FetchFixture;

constexpr const char* kBeatmapJson = R"({"total_time":4000,"bpm":120,"actions":[{"ts":500,"key":1}]})";

class BeatmapResourceManagerTest : public FetchFixture {
protected:
    // The base set-up has to come first, because _dir is read straight after it.
    void SetUp() override {
        FetchFixture::SetUp();
        BeatmapResourceManager::Instance().persistentDataPath = _dir.string();
    }
    // Cancel comes before the base tear-down, so no load is left using the fixture while it is
    // taken apart.
    void TearDown() override {
        BeatmapResourceManager::Instance().Cancel();
        FetchFixture::TearDown();
    }
    // Both digests are fixed text, not computed from the published bytes, so two stages built here
    // differ only in their URLs.
    StageModel Stage(const std::string& bpmRoute, const std::string& bpmdRoute) const {
        StageModel m;
        m.stage.emplace();
        m.stage->sid = "sid-1";
        m.stage->aid = "aid-1";
        m.stage->beatmap.emplace();
        m.stage->beatmap->url = Url(bpmRoute);
        m.stage->beatmap->md5 = "0123456789abcdef0123456789abcdef";
        m.stage->beatmapData.emplace();
        m.stage->beatmapData->url = Url(bpmdRoute);
        m.stage->beatmapData->md5 = "fedcba9876543210fedcba9876543210";
        return m;
    }
};

TEST_F(BeatmapResourceManagerTest, FetchesBothFilesAndLeavesNothingBehind) {
    auto& manager = BeatmapResourceManager::Instance();
    Publish("a.bpm", kBeatmapJson);
    Publish("a.bpmd", "music bytes");
    EXPECT_FALSE(BeatmapResourceManager::LatelyBPMDPath());

    float b = 0, m = 0;
    // The callbacks write to locals by reference, so the task has to finish before this scope
    // ends.
    auto task = manager.FetchAsync(Stage("/content/a.bpm", "/content/a.bpmd"), [&](float v) { b = v; },
                                   [&](float v) { m = v; });
    // No frame has run since the call, so FetchAsync must set all three fields before it returns.
    EXPECT_TRUE(manager.bpmFetcher && manager.bpmdFetcher && manager.fetchingModel) << "both run at once";
    ASSERT_TRUE(Finish(task));
    // Two further frames pass before the progress values and cleared fields are checked, so they
    // need not be final at the very moment the task ends.
    backend.RunFrames(2);
    auto [beatmap, path] = task.Result();
    ASSERT_TRUE(beatmap);
    EXPECT_EQ(beatmap->actions.size(), 1u);
    EXPECT_EQ(path, "file://" + manager.PlayingBPMDPath());
    EXPECT_EQ(BeatmapResourceManager::LatelyBPMDPath(), path);
    EXPECT_EQ(ToString(ReadFile(manager.PlayingBPMDPath())), "music bytes");
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(m, 1.0f);
    EXPECT_FALSE(manager.bpmFetcher || manager.bpmdFetcher || manager.fetchingModel);
}

TEST_F(BeatmapResourceManagerTest, ACancelledLoadEndingLateLeavesTheNextLoadAlone) {
    auto& manager = BeatmapResourceManager::Instance();
    Publish("b.bpm", kBeatmapJson);
    auto first = manager.FetchAsync(Stage("/content/b.bpm", "/fault/hang/first.bpmd"));
    // Waiting until the server has seen the request makes the cancel hit a download in flight, not
    // one still to be sent.
    ASSERT_TRUE(backend.RunUntil([&] { return RequestsTo("/fault/hang/first.bpmd") == 1; }, 2'000'000));
    manager.Cancel();
    // Cancel clears the fields at once, while the first task itself is still unfinished.
    EXPECT_FALSE(manager.bpmFetcher || manager.bpmdFetcher || manager.fetchingModel);

    // The next load starts before the cancelled one has wound down.
    auto second = manager.FetchAsync(Stage("/content/b.bpm", "/fault/hang/second.bpmd"));
    // The first load ends only here, when the fields already belong to the second, so its clean-up
    // must not reset them blindly.
    ASSERT_TRUE(Finish(first));
    EXPECT_FALSE(first.Result().second) << "a cancelled fetch yields no music";
    EXPECT_TRUE(manager.bpmdFetcher) << "the late end of the first load must not forget the second";
    ASSERT_TRUE(manager.fetchingModel);

    manager.Cancel();
    ASSERT_TRUE(Finish(second));
    EXPECT_FALSE(second.Result().second);
    manager.Cancel(); // nothing running: nothing happens
    server->Release();
}

// The player's own songs: read from the store by the stage's ids, never from the record's
// locations (which here point at other files on the content server), and without a request.
TEST_F(BeatmapResourceManagerTest, AStageOfMyMusicIsReadFromTheStoreByItsIdsAlone) {
    auto& manager = BeatmapResourceManager::Instance();
    Publish("decoy.bpm", R"({"total_time":1,"bpm":60,"actions":[]})");
    Publish("decoy.bpmd", "decoy music");
    const auto root = _dir / MyMusicStore::FolderName;
    MyMusicCharts charts;
    charts.title = "Mine";
    charts.lengthMs = 30000;
    charts.bpm = 120;
    charts.mp3 = ToBytes("my music bytes");
    charts.easy = charts.normal = charts.hard = kBeatmapJson;
    const std::string aid = MyMusicStore(root).Add(charts).aid;
    // Only the music changes between the two songs; the title and charts stay the same, and Add
    // still has to give the second one its own id.
    charts.mp3 = ToBytes("another song");
    const std::string other = MyMusicStore(root).Add(charts).aid;

    auto models = MyMusicStore(root).AudioModels();
    ASSERT_EQ(models.size(), 2u);
    StageModel stage = *models[0].hard;
    // Comparing addresses tells the two locations apart, so each gets a decoy of its own kind.
    for (auto* location : {&*stage.stage->beatmap, &*stage.stage->beatmapData}) {
        location->url = Url(location == &*stage.stage->beatmap ? "/content/decoy.bpm" : "/content/decoy.bpmd");
        location->md5 = "0123456789abcdef0123456789abcdef";
    }
    float b = 0, m = 0;
    auto task = manager.FetchAsync(
        stage, [&](float v) { b = v; }, [&](float v) { m = v; });
    ASSERT_TRUE(Finish(task));
    auto [beatmap, path] = task.Result();
    ASSERT_TRUE(beatmap);
    // The decoy has no actions and the stored chart has one, so the count shows which of them was
    // read.
    EXPECT_EQ(beatmap->actions.size(), 1u);
    EXPECT_EQ(path, "file://" + manager.PlayingBPMDPath());
    EXPECT_EQ(ToString(ReadFile(manager.PlayingBPMDPath())), "my music bytes");
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(m, 1.0f);
    EXPECT_FALSE(manager.fetchingModel);
    EXPECT_TRUE(server->Requests().empty());

    // Refused: a stage id of another song than its record's, a difficulty the store never made,
    // a removed song. No beatmap (so the loader fails into its retry dialog), no request.
    struct Case {
        const char* why;
        std::string aid, sid;
    };
    ASSERT_TRUE(MyMusicStore(root).Remove(other));
    const Case cases[] = {
        {"another song's stage", aid, other + "_hard"},
        {"not a stage of the song", aid, aid + "_expert"},
        {"a removed song", other, other + "_easy"},
    };
    // Each case starts from the stage that just loaded and replaces only the two ids, so a refusal
    // can come from nothing else.
    for (const auto& c : cases) {
        StageModel bad = stage;
        bad.stage->aid = c.aid;
        bad.stage->sid = c.sid;
        auto refused = manager.FetchAsync(bad);
        ASSERT_TRUE(Finish(refused)) << c.why;
        EXPECT_FALSE(refused.Result().first) << c.why;
    }
    EXPECT_TRUE(server->Requests().empty());
}

} // namespace
} // namespace Korvo::Game
