/*
 * Shows stages in the revive offer and checks the title, the difficulty badge, the cover request
 * and the pulsing ad button. The fixture assigns the controls, the three difficulty sprites and a
 * recording cover loader directly, and RefreshModel then drives all of it. Most tests call it more
 * than once, because a second offer has to replace the cover request and the pulse of the first.
 */
#include "playroom/view/hud/PlayRoomReviveAlertContainer.h"

#include "platform/core/Log.h"
#include "tests/playroom/view/HudTestSupport.h"

namespace Korvo::Game::PlayRoom::Testing {
namespace {

using namespace Quorlin::Platform;

// Loads nothing: it records what it was asked for and returns a numbered handle, so a test can
// tell which earlier request is handed back to it.
class FakeCoverLoader : public ICoverImageLoader {
public:
    struct Call {
        CoverImageRequest previous;
        Image* image;
        std::string aid;
        bool hadDefault;
    };
    std::vector<Call> calls;
    CoverImageRequest TryLoadImage(CoverImageRequest previous, Image* image, const StageMetaModel& stage,
                                   std::shared_ptr<const Sprite> defaultSprite) override {
        calls.push_back({previous, image, stage.aid.value_or(""), defaultSprite != nullptr});
        // The call is already in the list, so the first handle holds 1, the second 2.
        return std::make_shared<int>(static_cast<int>(calls.size()));
    }
};

class ReviveAlertTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        Node* root = Node::Create("ReviveAlertContainer");
        alert = root->AddComponent<PlayRoomReviveAlertContainer>();
        alert->coverImage = Node::Create("CoverImage", root)->AddComponent<Image>();
        alert->difficultyImage = Node::Create("DifficultyImage", root)->AddComponent<Image>();
        alert->songText = Node::Create("SongText", root)->AddComponent<Text>();
        // The node is kept apart from the button because the pulse scales the node, and one test
        // clears the button.
        adNode = Node::Create("AdButton", root);
        alert->adButton = adNode->AddComponent<Button>();
        alert->easySprite = MakeSprite("easy");
        alert->normalSprite = MakeSprite("normal");
        alert->hardSprite = MakeSprite("hard");
        alert->SetCoverLoader(loader);
    }
    // The aid is the same for each stage made here, while the sid ends in the difficulty.
    static StageMetaModel Stage(int difficulty, const char* title = "Night Drive") {
        StageMetaModel m;
        m.difficulty = difficulty;
        m.title = title;
        m.aid = "a-17";
        m.sid = "s-17-" + std::to_string(difficulty);
        return m;
    }

    PlayRoomReviveAlertContainer* alert = nullptr;
    Node* adNode = nullptr;
    std::shared_ptr<FakeCoverLoader> loader = std::make_shared<FakeCoverLoader>();
};

TEST_F(ReviveAlertTest, ShowsTheStageTitleAndDifficulty) {
    for (auto [difficulty, sprite] : {std::pair{1, "easy"}, std::pair{2, "normal"}, std::pair{3, "hard"}}) {
        alert->RefreshModel(Stage(difficulty, "Night Drive"));
        EXPECT_EQ(SpriteName(alert->difficultyImage.Get()), sprite);
        EXPECT_EQ(alert->songText->String(), "Night Drive");
        // An ASSERT, because the next line reads through the optional.
        ASSERT_TRUE(alert->StageMeta().has_value());
        EXPECT_EQ(alert->StageMeta()->difficulty, difficulty);
    }
}

TEST_F(ReviveAlertTest, AnUnknownDifficultyWarnsAndKeepsTheBadge) {
    alert->RefreshModel(Stage(2));
    // Capturing starts after the valid stage, so the warning can only come from difficulty 7. That
    // stage's title is still shown; only the badge stays as it was.
    LogCapture log;
    alert->RefreshModel(Stage(7, "Other"));
    EXPECT_TRUE(log.Contains("Warning!!! new difficulty?"));
    EXPECT_EQ(SpriteName(alert->difficultyImage.Get()), "normal");
    EXPECT_EQ(alert->songText->String(), "Other");
}

TEST_F(ReviveAlertTest, LoadsTheCoverReplacingTheEarlierRequest) {
    alert->RefreshModel(Stage(1));
    alert->RefreshModel(Stage(2));
    ASSERT_EQ(loader->calls.size(), 2u);
    EXPECT_EQ(loader->calls[0].previous, nullptr);
    EXPECT_EQ(loader->calls[0].image, alert->coverImage.Get());
    EXPECT_EQ(loader->calls[0].aid, "a-17");
    EXPECT_FALSE(loader->calls[0].hadDefault); // no placeholder over the cover
    ASSERT_NE(loader->calls[1].previous, nullptr);
    // The second call gets back the very handle that the first one returned, which holds 1.
    EXPECT_EQ(*std::static_pointer_cast<int>(loader->calls[1].previous), 1);
}

TEST_F(ReviveAlertTest, AdButtonPulsesForeverAndOnlyOnce) {
    RunUntil(1.0);
    const double t0 = Now();
    alert->RefreshModel(Stage(3));
    // One pulse lasts a second: up to 1.2 in the first half, back to 1.0 in the second. At 10.5 s,
    // ten pulses are complete and the eleventh is at its peak.
    RunUntil(t0 + 0.5);
    EXPECT_NEAR(adNode->LocalScale().x, 1.2f, 1e-4);
    RunUntil(t0 + 1.0);
    EXPECT_NEAR(adNode->LocalScale().x, 1.0f, 1e-4);
    RunUntil(t0 + 10.5);
    EXPECT_NEAR(adNode->LocalScale().x, 1.2f, 1e-4);
    EXPECT_TRUE(alert->PulseRunning());

    // Offering again restarts the pulse instead of stacking a second one on the button.
    alert->RefreshModel(Stage(3));
    // KillTweens returns how many tweens it stopped on the node. After two offers that has to be
    // 1, and the alert must then see its pulse as ended.
    EXPECT_EQ(KillTweens(adNode), 1);
    EXPECT_FALSE(alert->PulseRunning());
}

TEST_F(ReviveAlertTest, WorksWithoutACoverLoaderOrControls) {
    // Without a loader there is no cover request and without a button no pulse, but the rest of
    // the refresh, such as the difficulty badge, still has to happen.
    alert->SetCoverLoader(nullptr);
    alert->songText.Reset();
    alert->adButton.Reset();
    alert->RefreshModel(Stage(1));
    EXPECT_EQ(SpriteName(alert->difficultyImage.Get()), "easy");
    EXPECT_FALSE(alert->PulseRunning());
}

} // namespace
} // namespace Korvo::Game::PlayRoom::Testing
