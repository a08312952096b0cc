// The built quorlin with the player's own music: `add` charts and keeps a song, `my-music`
// lists and plays it offline by autoplay to the end with the full score, and removes it; bad
// files are refused with a message and leave nothing in the data folder.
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

Platform::Bytes Mp3Of(const char* description) {
    Synth::ReferenceSongSpec spec;
    spec.description = Synth::SongDescription::Parse(description);
    const auto song = Synth::ReferenceSongs::Render(spec);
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
        const auto played = Quorlin({"my-music", "play", aid + difficulty, "--headless", "--autoplay", "--json"});
        ASSERT_EQ(played.status, 0) << played.output;
        const auto json = played.output.substr(played.output.find("{\"summary\""));
        const auto doc = nlohmann::json::parse(json.substr(0, json.find('\n')));
        EXPECT_EQ(doc["ending"], "finish") << difficulty;
        const int nodes = std::stoi(doc["summary"]["node_count"].get<std::string>());
        EXPECT_GT(nodes, 0);
        EXPECT_EQ(std::stoi(doc["summary"]["score"].get<std::string>()), 3 * nodes) << difficulty;
    }

    const auto again = Quorlin({"add", Path("song.mp3").string()});
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.output.find("already in My music"), std::string::npos) << again.output;

    EXPECT_EQ(Quorlin({"my-music", "remove", aid}).status, 0);
    EXPECT_TRUE(DataHoldsNoSong());
    EXPECT_EQ(Quorlin({"my-music", "play", aid + "_easy", "--headless", "--autoplay"}).status, 1);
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
