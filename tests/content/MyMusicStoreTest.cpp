/*
 * Tests the store of the player's own songs against a real directory. Charts() makes the input,
 * Add() turns it into an encrypted folder and a list entry, and later stores opened on the same
 * root have to find it again. Many tests use a temporary store for one statement and then open
 * another, so that what they read comes from disk and not from memory. The rest covers refused
 * input, complete removal and what opening does with leftovers or a damaged list.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "content/local/MyMusicStore.h"

using namespace Korvo::Game;
namespace fs = std::filesystem;

namespace {

class MyMusicStoreTest : public ::testing::Test {
protected:
    // The root is cleared but not created, so the store has to cope with a missing directory. The
    // process id and the test name keep parallel runs apart.
    void SetUp() override {
        root = fs::temp_directory_path() / ("quorlin-mymusic-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
    }
    void TearDown() override { fs::remove_all(root); }

    // Only the music bytes differ between calls, so two songs with different `music` still share
    // title, artist and beatmaps.
    static MyMusicCharts Charts(const std::string& music) {
        MyMusicCharts c;
        c.title = "Sunday";
        c.artist = "Me";
        c.lengthMs = 30000;
        c.bpm = 120;
        c.mp3 = Quorlin::Platform::Bytes(music.begin(), music.end());
        c.easy = R"({"bpm":120.0,"total_time":30000,"actions":[]})";
        // Trailing spaces keep the JSON valid while making the three beatmaps different, so a
        // store that mixed up the difficulties would be noticed.
        c.normal = c.easy + " ";
        c.hard = c.easy + "  ";
        return c;
    }
    static std::string Slurp(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path root;
};

} // namespace

TEST_F(MyMusicStoreTest, KeepsASongEncryptedAndGivesItBackAfterReopening) {
    // The temporary store is destroyed at the end of this statement, so the one opened below has
    // only the files to go by.
    const MyMusicSong song = MyMusicStore(root).Add(Charts("ID3 music bytes"));
    EXPECT_EQ(song.aid.rfind("my-", 0), 0u);

    const MyMusicStore store(root);
    ASSERT_EQ(store.Songs(), std::vector<MyMusicSong>{song});
    EXPECT_EQ(Quorlin::Platform::ToString(*store.Music(song.aid)), "ID3 music bytes");
    // The beatmaps do not depend on the music, so Charts("") gives the same expected text.
    EXPECT_EQ(*store.Beatmap(song.aid + "_normal"), Charts("").normal);
    // On disk nothing is in the clear.
    for (const auto& f : fs::directory_iterator(root / song.aid)) {
        EXPECT_EQ(Slurp(f.path()).find("total_time"), std::string::npos) << f.path();
        EXPECT_EQ(Slurp(f.path()).find("music bytes"), std::string::npos) << f.path();
    }
    // An unknown difficulty of a stored song and a known difficulty of an unknown song both give
    // an empty result, not an exception.
    EXPECT_FALSE(store.Beatmap(song.aid + "_extreme"));
    EXPECT_FALSE(store.Beatmap("my-000000000000_easy"));
}

TEST_F(MyMusicStoreTest, RecordsAndFilterSelectExactlyTheStoredSongs) {
    MyMusicStore store(root);
    const MyMusicSong a = store.Add(Charts("first"));
    store.Add(Charts("second"));
    const auto models = store.AudioModels();
    ASSERT_EQ(models.size(), 2u);
    EXPECT_EQ(*models[0].aid, a.aid);
    ASSERT_EQ(models[0].GetAllDifficulties().size(), 3u);
    // The stage id is the song's aid plus the difficulty, the same form that Beatmap() takes, so a
    // stage's sid leads straight to its beatmap.
    EXPECT_EQ(*models[0].hard->stage->sid, a.aid + "_hard");
    EXPECT_EQ(models[0].hard->stage->difficulty, 3);
    EXPECT_EQ(*models[0].easy->stage->title, "Sunday");

    // A song from outside the store: the filter has to pick two of the three, so it cannot simply
    // let everything through.
    AudioModel catalogueSong;
    catalogueSong.aid = "sunlit-avenue";
    std::vector<AudioModel> all = models;
    all.push_back(catalogueSong);
    const FilterModel filter = MyMusicStore::Filter();
    EXPECT_EQ(*filter.title, "My music");
    EXPECT_EQ(filter.Filter(all).size(), 2u);
}

TEST_F(MyMusicStoreTest, RefusesTheSameSongTwiceAndRemovesCompletely) {
    MyMusicStore store(root);
    const MyMusicSong song = store.Add(Charts("same"));
    // The second Add has the same music and details as the first and is refused with an exception,
    // while removing a song that is already gone only returns false.
    EXPECT_THROW(store.Add(Charts("same")), MyMusicError);
    EXPECT_TRUE(store.Remove(song.aid));
    EXPECT_FALSE(store.Remove(song.aid));
    EXPECT_TRUE(store.Songs().empty());
    EXPECT_FALSE(fs::exists(root / song.aid));
    EXPECT_FALSE(store.Music(song.aid));
    EXPECT_NO_THROW(store.Add(Charts("same"))); // can come back after removal
}

// What a crash can leave (a staging folder, a folder the list never got) is gone on the next
// open; a damaged or hostile list is an empty store, and never names a path outside it.
TEST_F(MyMusicStoreTest, OpeningClearsLeftoversAndDistrustsTheList) {
    // A properly added song that must survive the clean-up, to show that opening removes only
    // folders the list does not name.
    const MyMusicSong kept = MyMusicStore(root).Add(Charts("kept"));
    fs::create_directories(root / ".adding-my-0123456789ab");
    fs::create_directories(root / "my-0123456789ab");
    MyMusicStore store(root);
    EXPECT_FALSE(fs::exists(root / ".adding-my-0123456789ab"));
    EXPECT_FALSE(fs::exists(root / "my-0123456789ab"));
    EXPECT_TRUE(fs::exists(root / kept.aid));

    // In order: not JSON, "songs" not an array, an aid that would climb out of the root, and a
    // well-formed aid with a negative length.
    const char* lists[] = {
        "not json",
        R"({"songs": 3})",
        R"({"songs": [{"aid": "../../etc", "title": "x", "artist": "y", "length_ms": 1, "bpm": 1}]})",
        R"({"songs": [{"aid": "my-0123456789ab", "length_ms": -5, "bpm": 120}]})",
    };
    for (const char* text : lists) {
        std::ofstream(root / "index.json", std::ios::trunc) << text;
        // A new store is opened for each text, because the list under test has to be read afresh
        // from the file just written.
        EXPECT_TRUE(MyMusicStore(root).Songs().empty()) << text;
    }
}

TEST_F(MyMusicStoreTest, RefusesChartsWithoutBeatmaps) {
    MyMusicCharts c = Charts("music");
    // One empty beatmap out of three is enough for the song to be refused.
    c.hard.clear();
    EXPECT_THROW(MyMusicStore(root).Add(c), MyMusicError);
    // Passes if the root was never created or exists but is empty; a refused Add must not leave a
    // staging folder or a list behind.
    EXPECT_FALSE(fs::exists(root) && !fs::is_empty(root));
}
