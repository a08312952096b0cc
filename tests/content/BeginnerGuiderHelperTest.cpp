/*
 * Checks the built-in tutorial song: its beatmap, music and stage record follow the interface
 * language, its music is copied into the file the player reads from, and a stored flag remembers
 * that the guide was shown. The helper, the asset catalogue, the resource manager and the settings
 * store are all shared by the whole process, so the fixture points them at the real assets and a
 * fresh directory and undoes its changes afterwards. The loading calls return tasks that complete
 * only while the headless backend runs.
 */
#include <gtest/gtest.h>

#include "content/fetch/BeatmapResourceManager.h"
#include "content/hub/BeginnerGuiderHelper.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/AssetCatalogue.h"
#include "platform/core/SettingsStore.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using Korvo::Game::BeatmapModel;
using Korvo::Game::BeatmapResourceManager;
using Korvo::Game::BeginnerGuiderHelper;
using Quorlin::Platform::AssetCatalogue;
using Quorlin::Platform::HeadlessBackend;
using Quorlin::Platform::SettingsStore;
using Quorlin::Platform::Task;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, not an error.
std::vector<uint8_t> ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class BeginnerGuiderHelperTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run side by side out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("quorlin-guide-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an earlier run with the same process id may have left.
        fs::remove_all(dir);
        fs::create_directories(dir);
        AssetCatalogue::Instance().SetRoot(QUORLIN_ASSETS_DIR);
        BeatmapResourceManager::Instance().persistentDataPath = dir.string();
    }
    void TearDown() override {
        // The language test installs a lambda that refers to its own local array, so it must be
        // dropped before another test asks for the language.
        BeginnerGuiderHelper::SetJapaneseQuery({});
        AssetCatalogue::Instance().SetRoot(QUORLIN_ASSETS_DIR);
        fs::remove_all(dir);
    }

    // Runs the backend until the task is done and then moves the result out, so a task can be
    // awaited only once. It suits tasks that deliver a value; one expected to fault needs its own
    // wait, as in the test without the music asset.
    template <typename T> T Await(Task<T> task) {
        EXPECT_TRUE(backend.RunUntil([&] { return task.IsDone(); }, 600));
        return std::move(task.Result());
    }

    // Being a member, the backend exists before SetUp runs and lasts until after TearDown.
    HeadlessBackend backend;
    fs::path dir;
};

struct LanguageCase {
    bool japanese;
    float bpm;
    // Also fixes the nodeID of the last action, which counts from zero: 69 for 70 cells, 84 for
    // 85.
    std::size_t cells;
    const char* music;
    const char* title;
};

// Switching the interface to Japanese changes beatmap, music, title and artist together.
TEST_F(BeginnerGuiderHelperTest, ContentFollowsTheInterfaceLanguage) {
    const LanguageCase cases[] = {
        {false, 210.0f, 70, "Data/defbpmd_en.bytes", "First Steps"},
        {true, 130.0f, 85, "Data/defbpmd.bytes", "はじまりのうた"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.japanese);
        // Replaced on each pass; the helper calls below take their language from this query.
        BeginnerGuiderHelper::SetJapaneseQuery([&] { return c.japanese; });
        const auto beatmap = Await(BeginnerGuiderHelper::GetBPMAsync());
        ASSERT_TRUE(beatmap);
        EXPECT_EQ(beatmap->bpm, c.bpm);
        ASSERT_EQ(beatmap->actions.size(), c.cells);
        // Read the way the game reads it: numbered, carrying the tempo.
        EXPECT_EQ(beatmap->actions.back().nodeID, static_cast<int32_t>(c.cells - 1));
        EXPECT_EQ(beatmap->actions.back().bpm, c.bpm);

        const auto music = Await(BeginnerGuiderHelper::GetBPMDAsync());
        ASSERT_TRUE(music);
        EXPECT_EQ(*music, ReadFile(fs::path(QUORLIN_ASSETS_DIR) / c.music));

        const auto stage = BeginnerGuiderHelper::BeginnerModel();
        ASSERT_TRUE(stage.stage);
        EXPECT_EQ(stage.stage->title, c.title);
        EXPECT_EQ(stage.stage->sid, "beginner_guider");
        EXPECT_EQ(stage.stage->aid, "beginner_guider");
        EXPECT_EQ(stage.stage->hp, 10);
        EXPECT_EQ(stage.stage->difficulty, 0);
        EXPECT_FALSE(stage.stage->cover);
        // The record names no beatmap to download, since the notes come from the assets through
        // GetBPMAsync.
        EXPECT_FALSE(stage.stage->beatmap);
        EXPECT_FALSE(stage.stage->keywords);
        EXPECT_EQ(stage.achievement, Korvo::Game::Achievement{});
        // An explicit argument overrides the interface language, so asking for the opposite one
        // gives the other artist.
        EXPECT_NE(BeginnerGuiderHelper::BeginnerModel(!c.japanese).stage->artist, stage.stage->artist);
    }
}

TEST_F(BeginnerGuiderHelperTest, WarmUpBeatmapLoads) {
    const auto beatmap = Await(BeginnerGuiderHelper::GetPreloadBPMAsync());
    ASSERT_TRUE(beatmap);
    EXPECT_EQ(beatmap->actions.size(), 24u);
    EXPECT_EQ(beatmap->totalTime, 0);
}

TEST_F(BeginnerGuiderHelperTest, MissingAssetsGiveNothing) {
    // The test directory is still empty here, so each asset lookup misses and must give an empty
    // result instead of a fault.
    AssetCatalogue::Instance().SetRoot(dir);
    EXPECT_FALSE(Await(BeginnerGuiderHelper::GetDefBytesAsync("Data/defbpmd_en")));
    EXPECT_FALSE(Await(BeginnerGuiderHelper::GetBPMAsync()));
    fs::create_directories(dir / "Data");
    // The temporary stream closes at the end of the statement, so the broken text is on disk
    // before the load starts. A file that exists but does not parse gives nothing, just like a
    // missing one.
    std::ofstream(dir / "Data" / "preloadbpm.json") << "{ not a beatmap";
    EXPECT_FALSE(Await(BeginnerGuiderHelper::GetPreloadBPMAsync()));
}

TEST_F(BeginnerGuiderHelperTest, PrepareBeginnerBPMDWritesTheTemporaryMusicFile) {
    auto& manager = BeatmapResourceManager::Instance();
    EXPECT_EQ(manager.PlayingBPMDPath(), (dir / "korvobpmdtmp").string());
    EXPECT_FALSE(BeatmapResourceManager::LatelyBPMDPath());
    // Leftover music sits under the same name, so the final comparison also shows that it is
    // replaced completely.
    std::ofstream(dir / "korvobpmdtmp") << "music of the last downloaded song";

    const auto address = Await(manager.PrepareBeginnerBPMD());
    ASSERT_TRUE(address);
    EXPECT_EQ(*address, "file://" + (dir / "korvobpmdtmp").string());
    // No language query is installed in this test, and the English music is expected.
    EXPECT_EQ(ReadFile(dir / "korvobpmdtmp"), ReadFile(fs::path(QUORLIN_ASSETS_DIR) / "Data/defbpmd_en.bytes"));
}

// Without the tutorial music the guide must fail, not play the song the last play left behind.
TEST_F(BeginnerGuiderHelperTest, PrepareBeginnerBPMDFailsWithoutTheMusicAsset) {
    std::ofstream(dir / "korvobpmdtmp") << "music of the last downloaded song";
    // This folder is never created, so the music asset cannot be found.
    AssetCatalogue::Instance().SetRoot(dir / "empty");
    auto task = BeatmapResourceManager::Instance().PrepareBeginnerBPMD();
    ASSERT_TRUE(backend.RunUntil([&] { return task.IsDone(); }, 600));
    EXPECT_TRUE(task.IsFaulted());
    // The failed call must leave the old file as it was; the fault, not a missing file, is what
    // stops the guide.
    EXPECT_EQ(ReadFile(dir / "korvobpmdtmp").size(), std::string("music of the last downloaded song").size());
}

TEST_F(BeginnerGuiderHelperTest, ShowedFlagIsStoredAndSurvivesARestart) {
    auto& store = SettingsStore::Instance();
    ASSERT_TRUE(store.Open(dir));
    EXPECT_FALSE(BeginnerGuiderHelper::Showed());
    // A stored 0 counts the same as no entry at all.
    store.SetInt(BeginnerGuiderHelper::SHOWED_KEY, 0);
    EXPECT_FALSE(BeginnerGuiderHelper::Showed());
    store.SetString(BeginnerGuiderHelper::SHOWED_KEY, "1"); // another type reads as the default
    EXPECT_FALSE(BeginnerGuiderHelper::Showed());

    BeginnerGuiderHelper::SetShowed();
    EXPECT_TRUE(BeginnerGuiderHelper::Showed());
    ASSERT_TRUE(store.Open(dir)); // what the next run reads
    // The key is spelled out here instead of taken from SHOWED_KEY, because renaming it would make
    // players who have seen the guide count as new again.
    EXPECT_EQ(store.GetInt("com.xx.BeginnerGuiderHelper.showed"), 1);
    EXPECT_TRUE(BeginnerGuiderHelper::Showed());
    // The store is a singleton, so its values are cleared for the tests that follow.
    store.DeleteAll();
}

} // namespace
