// The play room's command keys, on the real play room scene: what Space, Enter, Escape and Tab
// do on the start panel, while playing, on the pause panel and on the revive offer, and that the
// room lets go of the keys when it goes away.
#include <gtest/gtest.h>

#include <vector>

#include "SmallPlayRoom.h"
#include "content/fetch/ResourceWrapper.h"
#include "content/hub/PlayRoomCenter.h"
#include "content/hub/SceneHelper.h"
#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/engine/Engine.h"
#include "platform/engine/KeyInput.h"
#include "platform/engine/SceneManager.h"
#include "playroom/rules/StageJsonParser.h"
#include "playroom/view/cells/GameBeatmapCellDefine.h"
#include "playroom/view/controller/GameStageController.h"
#include "playroom/view/hud/PlayRoomHudComponents.h"
#include "playroom/view/lanes/PlayRoomTouchComponents.h"

namespace Korvo::Game {
namespace {

using namespace Quorlin::Platform;
using StateMachines::GamePauseState;
using StateMachines::GamePlayingState;

// Loads the room and puts the controller on it, with a handler underneath that records what the
// room lets through. A test can so tell a key that was consumed without effect from one that was
// passed on: the second kind ends up in unconsumed.
class GameStageControllerKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        SceneHelper::Reset();
        root = Quorlin::Play::Testing::LoadSmallPlayRoom(backend);
        ASSERT_NE(root, nullptr);
        // Keys nobody above consumes end here, under the room.
        KeyInput::Instance().AddHandler([this](Key key) {
            unconsumed.push_back(key);
            // True means consumed, and a consumed key is not offered to the handlers below.
            return true;
        });
        // Comes after the recording handler because later handlers are asked first; in the other
        // order the recorder would take the keys before the room saw them.
        controller = root->AddComponent<GameStageController>();
        backend->RunFrame();
    }
    // The room centre and the scene helper are shared by the whole process, so what a test leaves
    // in them would reach the next one. The backend is released last.
    void TearDown() override {
        Engine::Instance().Reset();
        PlayRoomCenter::Instance().TryDestroyRoom();
        SceneHelper::Reset();
        backend.reset();
    }
    // Runs a frame after the key, so tests see the panels and states as they are once the room has
    // had a frame to react.
    void Press(Key key) {
        KeyInput::Instance().Press(key);
        backend->RunFrame();
    }
    void RunSeconds(double s) {
        // Counts in frames at 60 per second, so no real time passes: 3.5 s is 210 frames from the
        // current one. A fraction of a frame is dropped.
        const int64_t end = backend->NextFrame() + static_cast<int64_t>(s * 60.0);
        while (backend->NextFrame() < end)
            backend->RunFrame();
    }
    bool Playing() const { return controller->CurrentGameStateMachine().IsIn<GamePlayingState>(); }
    bool Paused() const { return controller->CurrentGameStateMachine().IsIn<GamePauseState>(); }
    // Playing with the music running: started, and the 3-2-1 over.
    void StartAndPlay() {
        Press(Key::Space);
        // Three seconds of countdown and half a second to spare.
        RunSeconds(3.5);
        ASSERT_TRUE(Playing());
        // The state is already playing while the digits run, so Playing() alone does not show that
        // the countdown is over.
        ASSERT_FALSE(controller->IsPaused());
    }

    std::unique_ptr<HeadlessBackend> backend;
    Node* root = nullptr;
    GameStageController* controller = nullptr;
    std::vector<Key> unconsumed;
};

// Runs the same test once for each key that should start the play.
class StartKeyTest : public GameStageControllerKeysTest, public ::testing::WithParamInterface<Key> {};

TEST_P(StartKeyTest, OnTheStartPanelSpaceAndEnterStartAndOtherKeysPassThrough) {
    ASSERT_TRUE(controller->StartPanel()->ActiveSelf());
    Press(Key::Escape);
    Press(Key::Tab);
    EXPECT_TRUE(controller->StartPanel()->ActiveSelf());
    EXPECT_FALSE(controller->IsCountDownRunning());
    EXPECT_EQ(unconsumed, (std::vector<Key>{Key::Escape, Key::Tab}));

    Press(GetParam());
    EXPECT_FALSE(controller->StartPanel()->ActiveSelf());
    EXPECT_TRUE(Playing());
    EXPECT_TRUE(controller->IsCountDownRunning());
    EXPECT_FALSE(controller->PauseNode()->ActiveSelf());
    // Still the two keys from before: the room consumed the start key.
    EXPECT_EQ(unconsumed.size(), 2u);
}

// The key's name becomes the end of the test's name, for which gtest takes letters, digits and
// underscores and needs each to be unique.
INSTANTIATE_TEST_SUITE_P(Keys, StartKeyTest, ::testing::Values(Key::Space, Key::Enter),
                         [](const auto& info) { return std::string(KeyName(info.param)); });

TEST_F(GameStageControllerKeysTest, EscapePausesAPlayAndSpaceEnterOrEscapeResumeFromThePausePanel) {
    StartAndPlay();
    // Each round begins and ends with the music running, so the three resume keys are tried from
    // the same situation.
    for (Key resume : {Key::Space, Key::Enter, Key::Escape}) {
        Press(Key::Tab); // nothing while playing
        EXPECT_TRUE(Playing());
        Press(Key::Escape);
        ASSERT_TRUE(Paused()) << KeyName(resume);
        EXPECT_TRUE(controller->PauseNode()->ActiveSelf());
        EXPECT_TRUE(controller->IsPaused());
        Press(resume);
        EXPECT_TRUE(Playing()) << KeyName(resume);
        EXPECT_FALSE(controller->PauseNode()->ActiveSelf());
        EXPECT_TRUE(controller->IsCountDownRunning()); // the 3-2-1 before the music
        RunSeconds(3.5);
        EXPECT_FALSE(controller->IsPaused());
    }
    // One Tab per round. Escape and the resume keys are missing from the list because the room
    // consumed them.
    EXPECT_EQ(unconsumed, (std::vector<Key>{Key::Tab, Key::Tab, Key::Tab}));
    // Escape during the 3-2-1 pauses again.
    Press(Key::Escape);
    // Resumes, which starts a new countdown; the next Escape arrives while it runs.
    Press(Key::Space);
    ASSERT_TRUE(controller->IsCountDownRunning());
    Press(Key::Escape);
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(controller->PauseNode()->ActiveSelf());
}

// What running out of blood does: the pause without its panel, then the offer.
void OpenReviveOffer(GameStageController* controller) {
    // Pausing comes first: the tests expect the pause state for as long as the offer is open.
    controller->PauseIfNeeded();
    controller->TryDismissPauseNode();
    controller->TryShowResurrectOptionNode();
}

TEST_F(GameStageControllerKeysTest, OnTheRevivePanelEnterAsksForTheVideoAndEscapeGivesUp) {
    StartAndPlay();
    OpenReviveOffer(controller);
    ASSERT_TRUE(controller->ReviveCountdownContainer()->ActiveSelf());
    Press(Key::Tab);
    EXPECT_EQ(unconsumed, (std::vector<Key>{Key::Tab}));
    // No advertisement is ready here: the count goes on, as after a click.
    Press(Key::Enter);
    Press(Key::Space);
    EXPECT_TRUE(Paused());
    EXPECT_TRUE(controller->ReviveCountdownContainer()->ActiveSelf());
    // Still just the Tab: Enter and Space were consumed even though the offer stayed as it was.
    EXPECT_EQ(unconsumed.size(), 1u);

    Press(Key::Escape);
    EXPECT_FALSE(controller->ReviveCountdownContainer()->ActiveSelf());
    EXPECT_TRUE(controller->CurrentGameStateMachine().IsIn<StateMachines::GameOverState>());
    EXPECT_EQ(unconsumed.size(), 1u);
}

TEST_F(GameStageControllerKeysTest, OnTheReviveAlertEscapeGivesUp) {
    StartAndPlay();
    OpenReviveOffer(controller);
    RunSeconds(11); // nine digits, then the alert in the panel's place
    ASSERT_FALSE(controller->ReviveCountdownContainer()->ActiveSelf());
    ASSERT_TRUE(controller->ReviveAlertContainer()->ActiveSelf());
    // Enter leaves the alert open, yet it is consumed, as the empty list at the end shows.
    Press(Key::Enter);
    EXPECT_TRUE(controller->ReviveAlertContainer()->ActiveSelf());
    Press(Key::Escape);
    EXPECT_FALSE(controller->ReviveAlertContainer()->ActiveSelf());
    EXPECT_TRUE(controller->CurrentGameStateMachine().IsIn<StateMachines::GameOverState>());
    EXPECT_TRUE(unconsumed.empty());
}

TEST_F(GameStageControllerKeysTest, AHandlerAddedOverTheRoomIsAskedFirstAndTheRoomLetsGoWhenDestroyed) {
    int dialogKeys = 0;
    // The count is raised before it is compared, so the result is true for each key and nothing
    // gets past the dialog.
    const int dialog = KeyInput::Instance().AddHandler([&](Key) { return ++dialogKeys > 0; });
    Press(Key::Space);
    EXPECT_EQ(dialogKeys, 1);
    EXPECT_TRUE(controller->StartPanel()->ActiveSelf()); // the dialog took it
    // The handler refers to the local dialogKeys, so it must be gone before this test returns.
    // Removing it also puts the room back on top.
    KeyInput::Instance().RemoveHandler(dialog);

    // Destroys the room at once, so no frame is needed before the next key. The controller goes
    // with its node, hence the null below.
    Node::DestroyImmediate(root);
    controller = nullptr;
    Press(Key::Space);
    // The room took Space on the start panel before; now it reaches the recorder. The first Space
    // is not in the list because the dialog consumed it.
    EXPECT_EQ(unconsumed, (std::vector<Key>{Key::Space}));
}

} // namespace
} // namespace Korvo::Game
