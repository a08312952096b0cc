// Pause, the continue countdown and its interruption, on the real play room scene.
#include <gtest/gtest.h>

#include "content/hub/PlayRoomCenter.h"
#include "content/fetch/ResourceWrapper.h"
#include "content/hub/SceneHelper.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/NotificationHub.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "playroom/rules/StageJsonParser.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/controller/GameStageController.h"
#include "playroom/view/hud/PlayRoomHudComponents.h"
#include "playroom/view/lanes/PlayRoomTouchComponents.h"
#include "SmallPlayRoom.h"

namespace Korvo::Game {
namespace {

using namespace Quorlin::Platform;
using StateMachines::GamePauseState;
using StateMachines::GamePlayingState;

// Steps the real room by a frame clock of 60 frames per second, so the countdown can be checked at
// exact times without waiting. RunUntil takes absolute times on that clock, not durations, and its
// small tolerance keeps rounding from adding a frame.
class GameStageControllerPauseTest : public ::testing::Test {
protected:
    void SetUp() override {
        Node* root = Quorlin::Play::Testing::LoadSmallPlayRoom(backend);
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->Name(), "PlayRoom");
        controller = root->AddComponent<GameStageController>();
        // Moves the clock on to 1/60 s, which is where the tests' countdowns start from.
        backend->RunFrame(); // frame 0
    }
    void TearDown() override {
        Engine::Instance().Reset();
        backend.reset();
    }
    // Runs frames until the frame clock reaches t seconds.
    void RunUntil(double t) {
        while (backend->NextFrame() / 60.0 < t - 1e-9) backend->RunFrame();
    }
    // A room without an audio player counts as silent, so this can be asked before the music has
    // been started.
    bool MusicPlaying() const {
        AudioPlayer* p = PlayRoomCenter::Instance().APlayer();
        return p != nullptr && p->IsPlaying();
    }

    std::unique_ptr<HeadlessBackend> backend;
    GameStageController* controller = nullptr;
};

TEST_F(GameStageControllerPauseTest, ContinueCountsDownThreeSecondsThenStartsTheMusic) {
    // The room opens on the start panel, not on the pause panel.
    EXPECT_TRUE(controller->StartPanel()->ActiveSelf());
    EXPECT_FALSE(controller->PauseNode()->ActiveSelf());
    controller->Play(); // at frame clock 1/60 s
    EXPECT_FALSE(controller->StartPanel()->ActiveSelf());
    EXPECT_FALSE(controller->PauseNode()->ActiveSelf());
    EXPECT_TRUE(controller->ContinueCountDownNumberObj()->ActiveSelf());
    EXPECT_EQ(controller->CountDownValue(), 3);
    // Play() came at frame 1, so the digit changes in frame 61. The extra 0.001 makes RunUntil run
    // that frame; with exactly 61/60 it would stop just before it.
    RunUntil(1.0 + 1 / 60.0 + 0.001);
    EXPECT_EQ(controller->CountDownValue(), 2);
    RunUntil(2.0 + 1 / 60.0 + 0.001);
    EXPECT_EQ(controller->CountDownValue(), 1);
    EXPECT_FALSE(MusicPlaying());
    // The third second ends in frame 181, which starts the music and hides the digits.
    RunUntil(3.0 + 1 / 60.0 + 0.001);
    EXPECT_TRUE(MusicPlaying());
    EXPECT_FALSE(controller->IsPaused());
    EXPECT_FALSE(controller->ContinueCountDownNumberObj()->ActiveSelf());
}

TEST_F(GameStageControllerPauseTest, PausingDuringTheCountdownKeepsTheMusicStopped) {
    controller->Play();
    // Halfway through the second digit.
    RunUntil(1.5);
    controller->PlayOrPause(); // pause again while the digits run
    EXPECT_TRUE(controller->CurrentGameStateMachine().IsIn<GamePauseState>());
    // The countdown would have ended at about 3.02 s, so at 5 s a start that had not been
    // cancelled would be heard.
    RunUntil(5.0); // the pending tick arrives in a paused game
    EXPECT_FALSE(MusicPlaying());
    EXPECT_TRUE(controller->IsPaused());
    EXPECT_FALSE(controller->IsCountDownRunning());
    EXPECT_TRUE(controller->PauseNode()->ActiveSelf());
    // A fresh continue still works.
    controller->ContinueButtonClicked();
    // The new countdown began at 5 s and ends at about 8 s; a tenth of a second is left to spare.
    RunUntil(8.1);
    EXPECT_TRUE(MusicPlaying());
}

TEST_F(GameStageControllerPauseTest, ControlThenBackgroundLeavesOnePause) {
    controller->Play();
    RunUntil(5.0);
    ASSERT_TRUE(MusicPlaying());
    // Pauses twice, by the control and by the application going to the background. PlayOrPause is
    // a toggle, so the second pause must not act as one and set the play going again.
    controller->PlayOrPause();
    Engine::Instance().SendApplicationPause(true);
    // Read after both pauses, so any later movement of the clock shows up as a difference.
    const float before = PlayRoomCenter::Instance().PlayingTime();
    EXPECT_TRUE(controller->CurrentGameStateMachine().IsIn<GamePauseState>());
    EXPECT_TRUE(controller->PauseNode()->ActiveSelf());
    RunUntil(7.0);
    EXPECT_FALSE(MusicPlaying());
    EXPECT_EQ(PlayRoomCenter::Instance().PlayingTime(), before); // the clock is frozen
    // No lane may stay marked as held through the pause.
    EXPECT_TRUE(controller->TouchBookkeeping().HighlightKeyInfosMap().empty());
}

TEST_F(GameStageControllerPauseTest, LaneEffectsIgnoreWrongArguments) {
    Node* hit = controller->GetNode()->FindPath("Stage/BasicBgUI/HitEffect1");
    ASSERT_NE(hit, nullptr);
    auto* animator = hit->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    const std::string before = animator->CurrentState();
    // In turn: no argument, a string in place of an integer, and the index 7. None of them may
    // throw or change the animation of HitEffect1.
    NotificationHub::Default().Post("PlayRoomHitNeedEffect", {});
    NotificationHub::Default().Post("PlayRoomHitNeedEffect", {std::string("0")});
    NotificationHub::Default().Post("PlayRoomHitNeedEffect", {int64_t{7}});
    backend->RunFrame();
    EXPECT_EQ(animator->CurrentState(), before);
    // The index counts from zero, so 0 is HitEffect1. This also proves that the message does reach
    // the animator, without which the unchanged state above would show nothing.
    NotificationHub::Default().Post("PlayRoomHitNeedEffect", {int64_t{0}});
    backend->RunFrame();
    EXPECT_NE(animator->CurrentState(), before);
}

} // namespace
} // namespace Korvo::Game
