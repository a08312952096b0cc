// A file dropped on the window, in-process on virtual time: the progress panel over the scene
// (kept across scene changes) while the worker adds the song, the catalogue refreshed, the
// toast with the outcome; a second drop while one is being added is turned away; a bad file
// leaves nothing in the store.
#include "screens/MyMusicDrop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>

#include "MyMusicScreensTest.h"
#include "platform/audio/Mp3Encoder.h"
#include "platform/engine/FileDropInput.h"
#include "screens/MyMusicProgressPanel.h"
#include "tools/synth/ReferenceSong.h"

namespace Korvo::Game::Testing {
namespace {

class MyMusicDropTest : public MyMusicScreensTest {
protected:
    std::filesystem::path Write(const std::string& name, const P::Bytes& bytes) {
        const auto path = _root / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }
    static P::Bytes Song() {
        Quorlin::Synth::ReferenceSongRecipe recipe;
        recipe.description = Quorlin::Synth::SongDescription::Parse("style=pop; length=22; seed=2");
        const auto song = Quorlin::Synth::ReferenceSongs::Render(recipe);
        return P::Mp3Encoder::Encode(song.pcm, song.sampleRate, song.channels);
    }
    static std::vector<MyMusicProgressPanel*> Panels() {
        return P::SceneManager::Instance().FindObjectsOfType<MyMusicProgressPanel>();
    }
};

TEST_F(MyMusicDropTest, ADroppedSongIsAddedUnderItsPanelAndJoinsTheCatalogue) {
    P::FileDropInput::Instance().Drop(Write("first song.mp3", Song()).string());
    ASSERT_EQ(Panels().size(), 1u);
    MyMusicProgressPanel* panel = Panels().front();
    EXPECT_EQ(panel->nameText->String(), "first song");
    EXPECT_EQ(panel->titleText->String(), "Adding your music");
    // The worker runs on its own thread from the drop on: the bar shows whatever it has done.
    const std::string percent = panel->percentText->String();
    EXPECT_TRUE(percent.size() >= 2 && percent.back() == '%') << percent;
    EXPECT_EQ(panel->GetNode()->GetScene(), P::SceneManager::Instance().DontDestroyScene())
        << "the add goes on while the player changes screens";

    // One song at a time: the next drop is turned away with a toast and adds nothing.
    P::FileDropInput::Instance().Drop(Write("second.mp3", Song()).string());
    EXPECT_TRUE(outcomes.empty());

    ASSERT_TRUE(RunUntilEnded(1));
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].added);
    EXPECT_EQ(outcomes[0].message, "Added to My music: first song");
    Frame();
    EXPECT_TRUE(Panels().empty()) << "closed when the add ended";
    EXPECT_EQ(Toasts(), (std::vector<std::string>{"A song is being added; drop the next one after it: first song",
                                                  "Added to My music: first song"}));

    const auto songs = MyMusicStore(store).Songs();
    ASSERT_EQ(songs.size(), 1u);
    EXPECT_EQ(songs[0].aid, outcomes[0].aid);
    auto& catalogue = SongsManager::Instance();
    ASSERT_FALSE(catalogue.mainAudioModels->empty());
    EXPECT_EQ(catalogue.mainAudioModels->back()->aid, outcomes[0].aid);
    EXPECT_EQ(catalogue.filterModels->back().title, "My music");
}

TEST_F(MyMusicDropTest, BadFilesAreRefusedWithTheirReasonAndLeaveNothing) {
    const struct {
        const char* name;
        P::Bytes bytes;
        const char* start;
        const char* reason;
    } cases[] = {
        {"notes.txt", P::ToBytes("not an mp3"), "Cannot add notes.txt: ", "not an MP3 file"},
        {"quiet.mp3", P::Mp3Encoder::Encode(std::vector<int16_t>(44100 * 2 * 25, 0), 44100, 2),
         "Cannot add quiet.mp3: ", "silent"},
    };
    for (const auto& c : cases) {
        P::FileDropInput::Instance().Drop(Write(c.name, c.bytes).string());
        ASSERT_TRUE(RunUntilEnded(outcomes.size() + 1)) << c.name;
        EXPECT_FALSE(outcomes.back().added) << c.name;
        EXPECT_EQ(outcomes.back().message.rfind(c.start, 0), 0u) << outcomes.back().message;
        EXPECT_NE(outcomes.back().message.find(c.reason), std::string::npos) << outcomes.back().message;
        Frame();
        EXPECT_TRUE(Panels().empty()) << c.name;
    }
    P::FileDropInput::Instance().Drop((_root / "missing.mp3").string());
    ASSERT_TRUE(RunUntilEnded(3));
    EXPECT_NE(outcomes.back().message.find("missing.mp3"), std::string::npos) << outcomes.back().message;
    // Not a file at all (a folder, a pipe): refused before anything reads it.
    std::filesystem::create_directories(_root / "folder.mp3");
    P::FileDropInput::Instance().Drop((_root / "folder.mp3").string());
    ASSERT_TRUE(RunUntilEnded(4));
    EXPECT_NE(outcomes.back().message.find("not a regular file"), std::string::npos) << outcomes.back().message;
    EXPECT_TRUE(MyMusicStore(store).Songs().empty());
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(store, ec))
        EXPECT_EQ(e.path().filename(), "index.json") << "left behind: " << e.path();
}

} // namespace
} // namespace Korvo::Game::Testing
