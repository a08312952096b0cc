// The revive panel's cover through the game's cover manager: the default cover while none is
// known, a known cover at once, and the hold on it let go with the panel.
#include "playroom/view/controller/StoragedCoverLoader.h"

#include "content/local/StoragedSpritesManager.h"
#include "playroom/view/hud/PlayRoomReviveAlertContainer.h"
#include "tests/playroom/view/HudTestSupport.h"

namespace Korvo::Game::PlayRoom::Testing {
namespace {

using namespace Quorlin::Platform;

class StoragedCoverLoaderTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        panel = Node::Create("ReviveAlertContainer");
        alert = panel->AddComponent<PlayRoomReviveAlertContainer>();
        alert->coverImage = Node::Create("CoverImage", panel)->AddComponent<Image>();
        alert->SetCoverLoader(std::make_shared<StoragedCoverLoader>());
        Manager().SongsSpritesAidDic.clear();
    }
    void TearDown() override {
        Manager().SongsSpritesAidDic.clear();
        HudTest::TearDown();
    }
    static StoragedSpritesManager& Manager() { return StoragedSpritesManager::Instance(); }
    static StageMetaModel Stage(const char* aid) {
        StageMetaModel m;
        m.aid = aid;
        m.difficulty = 1;
        return m;
    }

    Node* panel = nullptr;
    PlayRoomReviveAlertContainer* alert = nullptr;
};

TEST_F(StoragedCoverLoaderTest, RevivePanelShowsTheKnownCoverOrTheDefault) {
    alert->RefreshModel(Stage("a-1"));
    ASSERT_TRUE(Manager().SongDefaultCoverSprite());
    EXPECT_EQ(alert->coverImage->GetSprite(), Manager().SongDefaultCoverSprite());

    const auto known = MakeSprite("known-cover");
    Manager().SongsSpritesAidDic["a-2"] = known;
    alert->RefreshModel(Stage("a-2"));
    EXPECT_EQ(alert->coverImage->GetSprite(), known);
    EXPECT_EQ(Manager().Users("a-2"), 1);

    // The panel goes with its room: the song's cover is no longer held by anyone.
    Node::DestroyImmediate(panel);
    EXPECT_EQ(Manager().Users("a-2"), 0);
    EXPECT_FALSE(Manager().SongsSpritesAidDic.count("a-2"));
}

} // namespace
} // namespace Korvo::Game::PlayRoom::Testing
