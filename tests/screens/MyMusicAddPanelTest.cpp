// The "Add your music" panel and the row's removal, in-process on virtual time: the path the
// player typed or pasted is cleaned of what a paste brings around it and handed to the add a
// dropped file starts (a bad file gets its toast); an empty field is asked for again with the
// panel kept; Escape and the close button shut it and give the keys back; a confirmed removal
// takes the song out of the store and the catalogue, and says so.
#include "screens/MyMusicAddPanel.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "MyMusicScreensTest.h"
#include "platform/engine/KeyInput.h"
#include "screens/BaseDialog.h"
#include "screens/MyMusicPathText.h"
#include "screens/MyMusicRemoval.h"

namespace Korvo::Game::Testing {
namespace {

TEST(MyMusicPathTextTest, APastedPathLosesTheSpacesAndQuotesAroundItOnly) {
    const struct {
        const char* typed;
        const char* path;
    } cases[] = {
        {"/music/a.mp3", "/music/a.mp3"},
        {"  /music/a.mp3\n", "/music/a.mp3"},
        {"'/music/my song.mp3'", "/music/my song.mp3"},
        {"\t\"/music/my song.mp3\" ", "/music/my song.mp3"},
        {"/music/it's.mp3", "/music/it's.mp3"}, // a quote inside stays
        {"'/music/a.mp3\"", "'/music/a.mp3\""}, // unmatched quotes stay
        {"\"\"", ""},                           // nothing but quotes
        {" \r\n\t", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypedMusicPath(c.typed), c.path) << "typed: [" << c.typed << "]";
}

class MyMusicAddPanelTest : public MyMusicScreensTest {
protected:
    static std::vector<MyMusicAddPanel*> Panels() {
        return P::SceneManager::Instance().FindObjectsOfType<MyMusicAddPanel>();
    }
    static void Key(P::Key key) { P::KeyInput::Instance().Press(key); }
};

TEST_F(MyMusicAddPanelTest, ATypedPathGoesToTheAddAndABadFileGetsItsToast) {
    const auto notes = _root / "my notes.txt";
    std::ofstream(notes) << "not an mp3";
    MyMusicAddPanel* panel = MyMusicAddPanel::Open();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->Field(), nullptr);
    EXPECT_TRUE(panel->Field()->IsFocused()) << "the player types at once";
    EXPECT_EQ(panel->GetNode()->Parent()->Name(), "Canvas");

    panel->Field()->Paste("  '" + notes.string() + "'\n");
    Key(P::Key::Enter);
    ASSERT_TRUE(RunUntilEnded(1));
    Frames(2);
    EXPECT_TRUE(Panels().empty()) << "the panel closes once the add has the path";
    EXPECT_FALSE(outcomes.front().added);
    EXPECT_EQ(Toasts(), std::vector<std::string>{"Cannot add my notes.txt: the file is not an MP3 file"});
    EXPECT_TRUE(MyMusicStore(store).Songs().empty());
}

TEST_F(MyMusicAddPanelTest, AnEmptyPathIsAskedForAgainAndTheKeysOrTheCloseButtonShutThePanel) {
    MyMusicAddPanel* panel = MyMusicAddPanel::Open();
    ASSERT_NE(panel, nullptr);
    panel->Field()->Paste("   ");
    Key(P::Key::Enter);
    Frames(2);
    ASSERT_EQ(Panels().size(), 1u);
    EXPECT_EQ(panel->message->String(), "Type the path of an MP3 file");
    EXPECT_FALSE(MyMusicAdder::Instance().IsAdding());
    EXPECT_TRUE(outcomes.empty());

    // Escape shuts it, and the keys are no longer the panel's.
    Key(P::Key::Escape);
    Frames(2);
    EXPECT_TRUE(Panels().empty());
    EXPECT_FALSE(P::KeyInput::Instance().HasHandlers());
    EXPECT_EQ(P::TextField::Focused(), nullptr);

    panel = MyMusicAddPanel::Open();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->closeButton.Get(), nullptr);
    panel->closeButton->Click();
    Frames(2);
    EXPECT_TRUE(Panels().empty());
    EXPECT_TRUE(outcomes.empty());
}

TEST_F(MyMusicAddPanelTest, AConfirmedRemovalTakesTheSongOutOfTheStoreAndTheCatalogue) {
    MyMusicCharts charts;
    charts.title = "Sunday";
    charts.lengthMs = 30000;
    charts.bpm = 120;
    charts.mp3 = P::Bytes{'I', 'D', '3', 'x'};
    charts.easy = R"({"bpm":120.0,"total_time":30000,"actions":[]})";
    charts.normal = charts.hard = charts.easy;
    const std::string aid = MyMusicStore(store).Add(charts).aid;
    auto& songs = SongsManager::Instance();
    songs.RefreshMainSonglist();
    ASSERT_EQ(songs.audioModels.size(), 1u);

    // A song of the server's is never offered for removal.
    auto server = std::make_shared<AudioModel>();
    server->aid = "sunlit-avenue";
    MyMusicRemoval::Ask(server);
    Frame();
    EXPECT_TRUE(P::SceneManager::Instance().FindObjectsOfType<BaseDialog>().empty());

    MyMusicRemoval::Ask(songs.audioModels.front());
    Frame();
    auto dialogs = P::SceneManager::Instance().FindObjectsOfType<BaseDialog>();
    ASSERT_EQ(dialogs.size(), 1u);
    Key(P::Key::Escape); // "Cancel": the song stays
    Frames(2);
    EXPECT_EQ(MyMusicStore(store).Songs().size(), 1u);

    MyMusicRemoval::Ask(songs.audioModels.front());
    Frame();
    Key(P::Key::Enter); // "Remove"
    Frames(2);
    EXPECT_TRUE(MyMusicStore(store).Songs().empty());
    EXPECT_FALSE(std::filesystem::exists(store / aid));
    EXPECT_TRUE(songs.audioModels.empty());
    EXPECT_EQ(Toasts(), std::vector<std::string>{"Removed from My music"});

    // Gone already (another window, a second tap): said so, nothing else happens.
    EXPECT_FALSE(MyMusicRemoval::Remove(aid));
}

} // namespace
} // namespace Korvo::Game::Testing
