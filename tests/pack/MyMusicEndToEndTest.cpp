// The built quorlin with the player's own music: `add` charts and keeps a song, `my-music`
// lists and plays it offline by autoplay to the end with the full score, and removes it; the
// song joins the game's catalogue and plays through the loading scene; bad files are refused
// with a message and leave nothing in the data folder.
#include "PackTestDir.h"

#include "platform/audio/Mp3Encoder.h"
#include "tests/support/RunCommand.h"
#include "tools/synth/ReferenceSong.h"

#include <nlohmann/json.hpp>

using namespace Quorlin;
using QuorlinTest::RunCommand;
using QuorlinTest::StandardError;

namespace {

class MyMusicEndToEndTest : public PackTestDir {
protected:
    QuorlinTest::CommandResult Quorlin(std::vector<std::string> args) {
        args.insert(args.begin(), {"--data-dir", Path("data").string()});
        return RunCommand(QUORLIN_EXE, args, StandardError::WithOutput);
    }
    bool DataHoldsNoSong() const {
        const auto root = Path("data") / "my_music";
        if (!std::filesystem::exists(root)) return true;
        for (const auto& e : std::filesystem::directory_iterator(root)) {
            if (e.path().filename() != "index.json") return false;
        }
        return true;
    }
};

// The summary of a `--json` run: {"summary": …, "ending": …}.
nlohmann::json Summary(const std::string& output) {
    const auto at = output.find("{\"summary\"");
    if (at == std::string::npos) return {};
    const auto json = output.substr(at);
    return nlohmann::json::parse(json.substr(0, json.find('\n')), nullptr, false);
}

void ExpectFullScoreFinish(const QuorlinTest::CommandResult& played, const std::string& what) {
    ASSERT_EQ(played.status, 0) << what << ": " << played.output;
    const auto doc = Summary(played.output);
    ASSERT_TRUE(doc.is_object()) << what << ": " << played.output;
    EXPECT_EQ(doc["ending"], "finish") << what;
    const int nodes = std::stoi(doc["summary"]["node_count"].get<std::string>());
    EXPECT_GT(nodes, 0) << what;
    EXPECT_EQ(std::stoi(doc["summary"]["score"].get<std::string>()), 3 * nodes) << what;
}

Platform::Bytes Mp3Of(const char* description) {
    Synth::ReferenceSongRecipe recipe;
    recipe.description = Synth::SongDescription::Parse(description);
    const auto song = Synth::ReferenceSongs::Render(recipe);
    return Platform::Mp3Encoder::Encode(song.pcm, song.sampleRate, song.channels);
}

} // namespace

TEST_F(MyMusicEndToEndTest, AnAddedSongPlaysOfflineToTheEndWithTheFullScoreAndCanBeRemoved) {
    WriteFile("song.mp3", Mp3Of("style=funk; length=25; seed=8"));
    const auto added = Quorlin({"add", Path("song.mp3").string(), "--title", "Rubber", "--artist", "Me"});
    ASSERT_EQ(added.status, 0) << added.output;
    const auto at = added.output.find("as my-");
    ASSERT_NE(at, std::string::npos) << added.output;
    const std::string aid = added.output.substr(at + 3, 15);

    const auto list = Quorlin({"my-music"});
    EXPECT_NE(list.output.find(aid + "\tRubber\tMe\t"), std::string::npos) << list.output;

    for (const char* difficulty : {"_easy", "_hard"}) {
        ExpectFullScoreFinish(Quorlin({"my-music", "play", aid + difficulty, "--headless", "--autoplay", "--json"}),
                              std::string("my-music play ") + difficulty);
    }

    const auto again = Quorlin({"add", Path("song.mp3").string()});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("already in My music"), std::string::npos) << again.output;

    EXPECT_EQ(Quorlin({"my-music", "remove", aid}).status, 0);
    EXPECT_TRUE(DataHoldsNoSong());
    EXPECT_EQ(Quorlin({"my-music", "play", aid + "_easy", "--headless", "--autoplay"}).status, 1);
}

// The game's own road: the catalogue lists the song's stages beside the server's, and a stage
// plays through the loading scene from the store (no download: the content server has no such
// files), until a removal takes it out of the list.
TEST_F(MyMusicEndToEndTest, AnAddedSongJoinsTheCatalogueAndPlaysThroughTheLoadingScene) {
    const std::string content = QUORLIN_DEMO_CATALOGUE_DIR;
    if (!std::filesystem::is_directory(content)) GTEST_SKIP() << "no demo catalogue in this build";
    WriteFile("song.mp3", Mp3Of("style=electro; length=24; seed=5"));
    const auto added = Quorlin({"add", Path("song.mp3").string(), "--title", "Wires"});
    ASSERT_EQ(added.status, 0) << added.output;
    const std::string aid = added.output.substr(added.output.find("as my-") + 3, 15);

    const auto listed = Quorlin({"stages", "--content", content});
    ASSERT_EQ(listed.status, 0) << listed.output;
    for (const char* difficulty : {"_easy", "_normal", "_hard"})
        EXPECT_NE(listed.output.find(aid + difficulty + "\t"), std::string::npos) << listed.output;
    EXPECT_NE(listed.output.find("Wires"), std::string::npos);

    ExpectFullScoreFinish(
        Quorlin({"--headless", "--stage", aid + "_normal", "--autoplay", "--json", "--content", content}),
        "--stage " + aid + "_normal");

    ASSERT_EQ(Quorlin({"my-music", "remove", aid}).status, 0);
    const auto after = Quorlin({"stages", "--content", content});
    EXPECT_EQ(after.output.find(aid), std::string::npos) << after.output;
    EXPECT_EQ(Quorlin({"--headless", "--stage", aid + "_normal", "--autoplay", "--content", content}).status, 2);
}

// The game's window (SDL's dummy drivers) with a file dropped on it as a desktop drops one: a
// song is added on a worker while the game runs on and the toast says so; a bad file is
// refused with its reason and leaves nothing; either way the run ends cleanly.
TEST_F(MyMusicEndToEndTest, AFileDroppedOnTheWindowIsAddedOrRefused) {
    WriteFile("dropped.mp3", Mp3Of("style=rock; length=22; seed=4"));
    WriteFile("notes.txt", Platform::Bytes{'n', 'o', 't', ' ', 'm', 'p', '3'});
    const struct {
        const char* file;
        const char* message;
        bool added;
    } cases[] = {
        {"notes.txt", "my music: Cannot add notes.txt: the file is not an MP3 file", false},
        {"dropped.mp3", "my music: Added to My music: dropped", true},
    };
    for (const auto& c : cases) {
        const auto run =
            RunCommand("env",
                       {"SDL_VIDEODRIVER=dummy", "SDL_AUDIODRIVER=dummy", QUORLIN_EXE, "--start", "--software",
                        "--data-dir", Path("data").string(), "--drop", Path(c.file).string(), "--frames", "100000"},
                       StandardError::WithOutput);
        EXPECT_EQ(run.status, 0) << c.file << ": " << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.file << ": " << run.output;
        EXPECT_EQ(DataHoldsNoSong(), !c.added) << c.file;
    }
    const auto list = Quorlin({"my-music"});
    EXPECT_NE(list.output.find("\tdropped\t"), std::string::npos) << list.output;
}

TEST_F(MyMusicEndToEndTest, BadFilesAreRefusedWithAMessageAndLeaveNothing) {
    WriteFile("notes.txt", Platform::Bytes{'n', 'o', 't', ' ', 'm', 'p', '3'});
    WriteFile("short.mp3", Mp3Of("style=pop; length=12; seed=1"));
    WriteFile("silent.mp3", Platform::Mp3Encoder::Encode(std::vector<int16_t>(44100 * 2 * 25, 0), 44100, 2));
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {"notes.txt", "not an MP3 file"},
        {"short.mp3", "too short"},
        {"silent.mp3", "silent"},
        {"missing.mp3", "missing.mp3"},
    };
    for (const auto& c : cases) {
        const auto r = Quorlin({"add", Path(c.file).string()});
        EXPECT_EQ(r.status, 1) << c.file << ": " << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.file << ": " << r.output;
        EXPECT_TRUE(DataHoldsNoSong()) << c.file;
    }
    EXPECT_EQ(Quorlin({"add"}).status, 2);
}
