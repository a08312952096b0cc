// The play room layout: every node the controller and the HUD look up is where they look, the
// HUD components are wired, the lane nodes sit on the lane geometry, and the cell templates
// build.
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include <gmock/gmock.h>

#include <cmath>

#include "content/records/StageMetaModel.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Layout.h"
#include "platform/engine/LayoutGroup.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneManager.h"
#include "playroom/rules/GameDetailConstant.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/hud/CountdownAperture.h"
#include "playroom/view/hud/PlayRoomHealth.h"
#include "playroom/view/lanes/PlayRoomLeanTouches.h"
#include "playroom/view/lanes/PlayRoomTouchComponents.h"
#include "playroom/view/hud/PlayRoomResultNodes.h"
#include "playroom/view/hud/PlayRoomReviveAlertContainer.h"
#include "playroom/view/hud/PlayRoomTime.h"
#include "tests/playroom/view/HudTestSupport.h"

namespace Korvo::Game::PlayRoom::Testing {
namespace {

using namespace Quorlin::Platform;

// Loads the PlayRoom scene afresh for each test and works on the nodes it creates, so a node
// renamed or moved in the layout shows up here.
class PlayRoomSceneTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        // The component types are registered before the load, so they are known when the layout's
        // nodes are built.
        RegisterPlayRoomTouchComponents();
        // CellTemplatesBuildWithTheirParts makes this call a second time, so repeating it has to
        // be harmless.
        GameBeatmapCellDefine::RegisterComponents();
        // A failed ASSERT in SetUp makes GoogleTest skip the test body, so the tests can use root
        // without checking it again.
        ASSERT_TRUE(SceneManager::Instance().LoadScene("PlayRoom"));
        Frame(); // the switch happens at the end of the frame
        Frame(); // components start
        // Must come after the first frame, since until the switch the active scene is not yet the
        // play room.
        scene = SceneManager::Instance().ActiveScene();
        ASSERT_NE(scene, nullptr);
        root = scene->FindPath("PlayRoom");
        ASSERT_NE(root, nullptr);
    }
    // Paths are relative to the "PlayRoom" node, and a path that does not exist gives null.
    Node* At(const std::string& path) const { return root->FindPath(path); }

    Scene* scene = nullptr;
    Node* root = nullptr;
};

TEST_F(PlayRoomSceneTest, EveryNamedNodeIsAtItsPath) {
    std::vector<std::string> paths = {
        "BGMPlayer", "Stage", "Stage/BasicBgUI", "Stage/BasicBgUI/CellNodes", "Stage/BasicBgUI/StageTrack",
        "Stage/BasicBgUI/Health", "Stage/BasicBgUI/Health/HPCountLabel", "Stage/BasicBgUI/Health/HealthProgressFront",
        "Stage/BasicBgUI/Score", "Stage/BasicBgUI/Score/ScoreNumLabel", "Stage/Time", "Stage/ResultNodes",
        "StartButton", "ContinueCountDownNumber", "ContinueCountDownNumber/SpriteImage",
        "CountDownDigits/CountDown3", "CountDownDigits/CountDown2", "CountDownDigits/CountDown1",
        "ReviveCountdownContainer", "ReviveCountdownContainer/Countdown",
        "ReviveCountdownContainer/Countdown/CountdownNum", "ReviveCountdownContainer/CountdownRing",
        "ReviveCountdownContainer/ContinueButton", "ReviveCountdownContainer/CloseButton",
        "ReviveAlertContainer", "ReviveAlertContainer/AdButton", "ReviveAlertContainer/CloseButton",
        "StartButton/PlayButton", "StartButton/RestartButton", "StartButton/QuitButton", "PauseButton",
        "StartPanel", "StartPanel/PlayButton", "StartPanel/SongTitle", "StartPanel/Artist", "StartPanel/DifficultyImage"};
    // The revive countdown has a node for each digit from 0 to 9, unlike the start countdown,
    // which has only 3, 2 and 1.
    for (int d = 0; d <= 9; ++d) paths.push_back("ReviveCountDownDigits/ReviveCountDown" + std::to_string(d));
    for (int n = 1; n <= 4; ++n) {
        const std::string s = std::to_string(n);
        for (const char* lane : {"KeyBoard", "Drum", "FlashRotationEffect", "HitEffect", "SpreadEffect"}) {
            paths.push_back(std::string("Stage/BasicBgUI/") + lane + s);
        }
        // The track glow sits one level deeper than the other lane nodes, under StageTrack.
        paths.push_back("Stage/BasicBgUI/StageTrack/Track" + s);
    }
    // EXPECT lets the loop go on after a failure, so one run names all the missing paths.
    for (const auto& p : paths) EXPECT_NE(At(p), nullptr) << p;

    // Buttons the controller binds.
    for (const char* p : {"StartButton/PlayButton", "StartPanel/PlayButton", "PauseButton", "ReviveCountdownContainer/ContinueButton",
                          "ReviveCountdownContainer/CloseButton", "ReviveAlertContainer/AdButton",
                          "ReviveAlertContainer/CloseButton"}) {
        EXPECT_NE(At(p)->GetComponent<Button>(), nullptr) << p;
    }
    EXPECT_NE(At("Stage/BasicBgUI/Score/ScoreNumLabel")->GetComponent<Text>(), nullptr);
    // The touch tracker sits on the root itself, not on one of the stage nodes.
    EXPECT_NE(root->GetComponent<PlayRoomLeanTouches>(), nullptr);
    EXPECT_NE(At("ReviveCountdownContainer/Countdown/CountdownNum")->GetComponent<Image>(), nullptr);
    EXPECT_NE(At("ContinueCountDownNumber/SpriteImage")->GetComponent<Image>(), nullptr);
}

TEST_F(PlayRoomSceneTest, StartsPausedWithPanelsAndLaneHighlightsHidden) {
    // The room opens on the start panel; the pause panel waits for a pause.
    EXPECT_TRUE(At("StartPanel")->ActiveSelf());
    // StartButton is the pause panel here: it holds the play, restart and quit buttons, while
    // StartPanel is what the room opens with.
    for (const char* p : {"StartButton", "ContinueCountDownNumber", "ReviveCountdownContainer", "ReviveAlertContainer"}) {
        EXPECT_FALSE(At(p)->ActiveSelf()) << p;
    }
    // Glow, drum and flash start inactive and the key itself is shown. The hit and spread effects
    // are not in this list; they rest in their "Idle" state instead.
    for (int n = 1; n <= 4; ++n) {
        const std::string s = std::to_string(n);
        EXPECT_FALSE(At("Stage/BasicBgUI/StageTrack/Track" + s)->ActiveSelf());
        EXPECT_FALSE(At("Stage/BasicBgUI/Drum" + s)->ActiveSelf());
        EXPECT_FALSE(At("Stage/BasicBgUI/FlashRotationEffect" + s)->ActiveSelf());
        EXPECT_TRUE(At("Stage/BasicBgUI/KeyBoard" + s)->ActiveSelf());
    }
}

TEST_F(PlayRoomSceneTest, LaneNodesSitOnTheLaneCentreLinesAtTheKeyRow) {
    for (int lane = 0; lane < 4; ++lane) {
        // Lanes count from 0 and node names from 1, so lane 0 belongs to "KeyBoard1".
        const auto type = static_cast<GameDetailKeyType>(lane);
        const Vector2f a = GameDetailConstant::CellStartPosition(type);
        const Vector2f b = GameDetailConstant::CellEndPosition(type);
        const float keyRowY = -383.0f;
        // Finds where the lane's centre line, running from a to b, crosses the key row. With
        // made-up points a = (0, 117) and b = (100, -883), the share of the way is (-383 - 117) /
        // (-883 - 117) = 0.5, so x = 50. The two ends must differ in y, or this divides by zero.
        const float centreX = a.x + (b.x - a.x) * (keyRowY - a.y) / (b.y - a.y);
        const std::string s = std::to_string(lane + 1);
        for (const char* name : {"KeyBoard", "Drum", "HitEffect", "SpreadEffect", "FlashRotationEffect"}) {
            const Vec3 p = At(std::string("Stage/BasicBgUI/") + name + s)->LocalPosition();
            // x may be off by up to one unit, which leaves room for rounded positions in the
            // layout, but all the nodes have to share the same y.
            EXPECT_NEAR(p.x, centreX, 1.0f) << name << s;
            EXPECT_FLOAT_EQ(p.y, keyRowY) << name << s;
        }
    }
    // The cells' parent is the stage origin itself, so stage coordinates are its local ones.
    const Node* cells = At("Stage/BasicBgUI/CellNodes");
    EXPECT_EQ(cells->LocalPosition().x, 0.0f);
    EXPECT_EQ(cells->LocalPosition().y, 0.0f);
    // CellNodes is placed relative to BasicBgUI, so a vertical offset here would shift the cells
    // even though their own parent stands at zero.
    EXPECT_EQ(At("Stage/BasicBgUI")->LocalPosition().y, 0.0f);
}

TEST_F(PlayRoomSceneTest, LaneEffectsAnswerTheirTriggers) {
    for (int n = 1; n <= 4; ++n) {
        const std::string s = std::to_string(n);
        auto* hit = At("Stage/BasicBgUI/HitEffect" + s)->GetComponent<Animator>();
        auto* spread = At("Stage/BasicBgUI/SpreadEffect" + s)->GetComponent<Animator>();
        ASSERT_NE(hit, nullptr);
        ASSERT_NE(spread, nullptr);
        EXPECT_EQ(hit->CurrentState(), "Idle");
        hit->SetTrigger("Play");
        // No frame runs between the trigger and this check, so SetTrigger has to change the state
        // at once.
        EXPECT_EQ(hit->CurrentState(), "Hit");
        hit->SetTrigger("Stop");
        EXPECT_EQ(hit->CurrentState(), "Idle");
        spread->SetTrigger("PlayExplosion");
        EXPECT_EQ(spread->CurrentState(), "Explosion");
        // Fired while the explosion is still the current state: the dual pressure effect must be
        // able to take over without a "Stop" in between.
        spread->SetTrigger("PlayDualPressure");
        EXPECT_EQ(spread->CurrentState(), "DualPressure");
        spread->SetTrigger("Stop");
        EXPECT_EQ(spread->CurrentState(), "Idle");
        // The flash node starts inactive, so only the presence of its Animator is checked, not its
        // states.
        EXPECT_NE(At("Stage/BasicBgUI/FlashRotationEffect" + s)->GetComponent<Animator>(), nullptr);
    }
    // A struck tap's ring plays and then fades back out on its own.
    auto* hit = At("Stage/BasicBgUI/HitEffect1")->GetComponent<Animator>();
    hit->SetTrigger("Play");
    // Gives the clip a frame in which to write the ring's opacity; the trigger alone only changes
    // the state.
    Frame();
    EXPECT_GT(At("Stage/BasicBgUI/HitEffect1/Ring")->GetComponent<Image>()->Alpha(), 0.5f);
    RunUntil(Now() + 0.5);
    // No "Stop" was sent, so the hit state has to return to "Idle" by itself, and within half a
    // second.
    EXPECT_EQ(hit->CurrentState(), "Idle");
    EXPECT_FLOAT_EQ(At("Stage/BasicBgUI/HitEffect1/Ring")->GetComponent<Image>()->Alpha(), 0.0f);
}

TEST_F(PlayRoomSceneTest, HudComponentsAreWiredAndDrawn) {
    auto* health = At("Stage/BasicBgUI/Health")->GetComponent<PlayRoomHealth>();
    ASSERT_NE(health, nullptr);
    EXPECT_EQ(At("Stage/BasicBgUI/Health/HPCountLabel")->GetComponent<Text>()->String(), "100/100");
    StageMetaModel stage;
    stage.hp = 5;
    // The bar is full at the default 100, so a stage maximum of 5 lowers the blood as well and the
    // label reads "5/5".
    health->RefreshStageMetaModel(stage);
    EXPECT_EQ(At("Stage/BasicBgUI/Health/HPCountLabel")->GetComponent<Text>()->String(), "5/5");

    auto* time = At("Stage/Time")->GetComponent<PlayRoomTime>();
    ASSERT_NE(time, nullptr);
    // At full progress all three stars are lit and the last line has its full length, while the
    // circle image at the right end stops at a fill of 0.5.
    time->RefreshProgress(1.0);
    for (const char* star : {"FirstStar", "SecondStar", "ThirdStar"}) {
        EXPECT_TRUE(At(std::string("Stage/Time/") + star)->ActiveSelf()) << star;
    }
    EXPECT_FLOAT_EQ(At("Stage/Time/RightCircle")->GetComponent<Image>()->FillAmount(), 0.5f);
    EXPECT_FLOAT_EQ(At("Stage/Time/ThirdLine")->LocalScale().x, 1.0f);

    auto* result = At("Stage/ResultNodes")->GetComponent<PlayRoomResultNodes>();
    ASSERT_NE(result, nullptr);
    // These are ASSERTs because the lines below index into the slots. Five slots, ten digits and
    // five badges, the fifth being the fallback, are the same counts the component's own tests
    // use.
    ASSERT_EQ(result->numberImages.size(), 5u);
    ASSERT_EQ(result->numberSprites.size(), 10u);
    ASSERT_EQ(result->resultSprites.size(), 5u);
    for (const auto& s : result->numberSprites) EXPECT_NE(s, nullptr); // the drawn sprites load
    for (const auto& s : result->resultSprites) EXPECT_NE(s, nullptr);
    result->UpdateResult(InnerHitResult::Perfect, 12);
    EXPECT_EQ(SpriteName(result->resultImage.Get()), "PlayRoom/judge_perfect");
    EXPECT_EQ(SpriteName(result->numberImages[0].Get()), "PlayRoom/digit_1");
    EXPECT_EQ(SpriteName(result->numberImages[1].Get()), "PlayRoom/digit_2");
    // Positions are read only after this frame, so that the layout group has had a chance to place
    // the slots.
    Frame();
    // Digits keep their slots side by side under the layout group, centred on the badge.
    const float x0 = result->numberImages[0]->GetNode()->WorldPosition().x;
    const float x1 = result->numberImages[1]->GetNode()->WorldPosition().x;
    const float badgeX = result->resultImage->GetNode()->WorldPosition().x;
    EXPECT_NEAR(x1 - x0, 62.0f, 0.5f);
    // Five slots of 62 centred on the group put the first two at -124 and -62, with their middle
    // at -93. The shift of 93 for a two-digit combo brings that middle back to the badge.
    EXPECT_NEAR((x0 + x1) / 2, badgeX, 0.5f);

    auto* alert = At("ReviveAlertContainer")->GetComponent<PlayRoomReviveAlertContainer>();
    ASSERT_NE(alert, nullptr);
    StageMetaModel offer;
    offer.difficulty = 3;
    offer.title = "Neon Rain";
    alert->RefreshModel(offer);
    EXPECT_EQ(At("ReviveAlertContainer/SongText")->GetComponent<Text>()->String(), "Neon Rain");
    EXPECT_EQ(SpriteName(At("ReviveAlertContainer/DifficultyImage")->GetComponent<Image>()), "PlayRoom/difficulty_hard");

    auto* aperture = At("ReviveCountdownAperture")->GetComponent<CountdownAperture>();
    ASSERT_NE(aperture, nullptr);
    // The aperture component sits on a node of its own, outside the container, yet the ring it
    // drives is inside, so the container has to be shown for the countdown to be seen running.
    At("ReviveCountdownContainer")->SetActive(true);
    RunUntil(Now() + 5.0);
    // Half the ring after 5 s fits a countdown of ten seconds; the tolerance of 0.02 then allows
    // for about 0.2 s.
    EXPECT_NEAR(At("ReviveCountdownContainer/CountdownRing")->GetComponent<Image>()->FillAmount(), 0.5f, 0.02f);
}

TEST_F(PlayRoomSceneTest, CellTemplatesBuildWithTheirParts) {
    // The templates carry the cell view components.
    Korvo::Game::GameBeatmapCellDefine::RegisterComponents();
    Node* cells = At("Stage/BasicBgUI/CellNodes");
    // Cells are created under CellNodes, the same parent whose origin is checked against the stage
    // above.
    Node* hit = Instantiate("Prefabs/PlayRoom/SingleHitCell", cells);
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit->FindPath("HeadNode")->GetComponent<Image>(), nullptr);

    Node* hold = Instantiate("Prefabs/PlayRoom/SingleHoldCell", cells);
    ASSERT_NE(hold, nullptr);
    for (const char* p : {"HeadNode", "HeadShapeChangedNode", "TailNode"}) {
        ASSERT_NE(hold->FindPath(p), nullptr) << p;
        EXPECT_NE(hold->FindPath(p)->GetComponent<Image>(), nullptr) << p;
    }
    // These are looked up by their exact names, spelling included, so a rename has to be made in
    // the template and here together. The line of a hold is a polygon, unlike its head and tail,
    // which are images.
    for (const char* p : {"NormalLinePloygon", "ShapeChangedLinePloygon"}) {
        ASSERT_NE(hold->FindPath(p), nullptr) << p;
        EXPECT_NE(hold->FindPath(p)->GetComponent<PolygonGraphic>(), nullptr) << p;
    }
    // A new hold cell shows its normal head; the changed one must start hidden, or both would be
    // drawn together.
    EXPECT_FALSE(hold->FindPath("HeadShapeChangedNode")->ActiveSelf());
}

} // namespace
} // namespace Korvo::Game::PlayRoom::Testing
