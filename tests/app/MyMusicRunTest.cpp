// "Add your music" in the main list, driven by scripts through the built program (headless,
// autoplay): the panel takes a typed path, the song is analysed on a worker, joins the "My
// music" category and plays from its row to the result with the full score, and its row's
// remove button takes it out again; a bad file or no path at all is refused with its message and
// leaves nothing in the data folder. The runs need the demo catalogue (the server's songs beside
// My music), which only a full build makes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AppTestSupport.h"

namespace QuorlinAppTest {
namespace {

namespace fs = std::filesystem;

class MyMusicRunTest : public DemoCatalogueAppTest {
protected:
    // A synthesised song of 25 s as an MP3 file at `file` (made by the content tool).
    void MakeSong(const fs::path& file) {
        const fs::path description = root / "song.txt";
        std::ofstream(description) << "style=funk; length=25; seed=8\n";
        ProgramOptions o;
        o.exe = QUORLIN_PACK_EXE;
        o.args = {"synth", description.string(), (root / "synth").string()};
        const ProgramResult r = RunProgram(o);
        ASSERT_EQ(r.status, 0) << r.Describe();
        fs::rename(root / "synth" / "song.mp3", file);
    }

    // The script `name` with its @WORDS@ replaced, written beside the test's files.
    std::string Script(const char* name, const std::map<std::string, std::string>& words) {
        std::ifstream in(std::string(QUORLIN_SCRIPTS_DIR) + "/" + name);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        for (const auto& [word, value] : words)
            for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + value.size()))
                text.replace(at, word.size(), value);
        const fs::path out = root / name;
        std::ofstream(out) << text;
        return out.string();
    }

    ProgramResult RunScript(const std::string& data, const std::string& script) {
        return Run({"--data-dir", data, "--headless", "--autoplay", "--json", "--script", script});
    }

    // The songs My music keeps in a data folder (its index, which lists every song kept).
    static std::vector<std::string> KeptSongs(const std::string& data) {
        std::vector<std::string> aids;
        const fs::path root = fs::path(data) / "my_music";
        std::ifstream in(root / "index.json");
        if (in) {
            const auto index = nlohmann::json::parse(in, nullptr, false);
            if (index.contains("songs"))
                for (const auto& song : index["songs"])
                    aids.push_back(song.value("aid", ""));
        }
        // Nothing but the index: a refused file leaves no folder behind.
        if (fs::is_directory(root))
            for (const auto& e : fs::directory_iterator(root))
                if (e.path().filename() != "index.json" &&
                    std::find(aids.begin(), aids.end(), e.path().filename().string()) == aids.end())
                    aids.push_back("unlisted " + e.path().filename().string());
        return aids;
    }
};

TEST_F(MyMusicRunTest, ASongAddedFromThePanelPlaysUnderMyMusicWithTheFullScoreAndIsRemovedFromItsRow) {
    const fs::path song = root / "Night Drive.mp3";
    MakeSong(song);
    // The same file through `quorlin add` beside: its id and what autoplay scores on its normal
    // chart (the analysis is deterministic), which the run in the game must match.
    const std::string scratch = DataDir("scratch");
    const ProgramResult added = Run({"--data-dir", scratch, "add", song.string()});
    ASSERT_EQ(added.status, 0) << added.Describe();
    const auto kept = KeptSongs(scratch);
    ASSERT_EQ(kept.size(), 1u);
    const std::string aid = kept.front();
    const ProgramResult played =
        Run({"--data-dir", scratch, "my-music", "play", aid + "_normal", "--headless", "--autoplay", "--json"});
    ASSERT_EQ(played.status, 0) << played.Describe();
    const auto summary = nlohmann::json::parse(played.out.substr(played.out.find("{\"summary\"")), nullptr, false);
    ASSERT_TRUE(summary.is_object()) << played.out;
    ASSERT_EQ(summary["ending"], "finish");
    const int nodes = std::stoi(summary["summary"]["node_count"].get<std::string>());
    const std::string score = summary["summary"]["score"].get<std::string>();
    ASSERT_GT(nodes, 0);
    ASSERT_EQ(std::stoi(score), 3 * nodes) << "autoplay's score is the chart's maximum";

    const std::string data = SeenGuide("game");
    const fs::path shot = root / "my-music.png";
    const ProgramResult r = RunScript(
        data, Script("my_music_add.script",
                     {{"@SONG@", song.string()}, {"@AID@", aid}, {"@SCORE@", score}, {"@SHOT@", shot.string()}}));
    ASSERT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    EXPECT_NE(r.out.find(R"("scene":"EndRoom")"), std::string::npos) << r.out;
    EXPECT_TRUE(fs::exists(shot));
    // The row's remove button took the song out, files and all.
    EXPECT_EQ(KeptSongs(data), std::vector<std::string>{});
}

TEST_F(MyMusicRunTest, ABadFileOrNoPathIsRefusedWithItsMessageAndLeavesNothing) {
    const fs::path notes = root / "notes.txt";
    std::ofstream(notes) << "not an mp3";
    const std::string data = SeenGuide("game");
    const ProgramResult r =
        RunScript(data, Script("my_music_refused.script",
                               {{"@BAD@", notes.string()}, {"@MISSING@", (root / "missing.mp3").string()}}));
    ASSERT_EQ(r.status, 0) << r.Describe();
    EXPECT_FALSE(HasSanitizerReport(r.err)) << r.err;
    EXPECT_EQ(KeptSongs(data), std::vector<std::string>{});
}

} // namespace
} // namespace QuorlinAppTest
