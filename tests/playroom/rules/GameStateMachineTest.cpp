/*
 * Drives the five game states against a recording play room and checks two outputs of a
 * transition: the calls made on the play room, in order, and the state change announced through
 * the notification hub. The machine starts paused, and the way from pause to playing runs through
 * a countdown whose finish action the tests trigger by hand. The machine does not own the play
 * room, so it has to keep working after that is gone.
 */
#include "playroom/rules/GameStateMachine.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/NotificationHub.h"

using namespace Korvo::Game::StateMachines;
using Quorlin::Platform::NotificationArgs;
using Quorlin::Platform::NotificationHub;

namespace {

using Calls = std::vector<std::string>;

// Records what the states ask of the play room; keeps the countdown's finish action so a test
// can complete the countdown when it wants to.
class RecordingStage : public IGameStageControl {
public:
    explicit RecordingStage(std::shared_ptr<Calls> calls) : _calls(std::move(calls)) {}

    void SetStage(bool pause) override { _calls->push_back(pause ? "SetStage(true)" : "SetStage(false)"); }
    void ShowPauseNode() override { _calls->push_back("ShowPauseNode"); }
    void TryDismissPauseNode() override { _calls->push_back("TryDismissPauseNode"); }
    void ShowCountDownStartNode(std::function<void()> action) override {
        _calls->push_back("ShowCountDownStartNode");
        countdownFinished = std::move(action);
    }
    void TryDismissCountDownNode() override { _calls->push_back("TryDismissCountDownNode"); }
    void ReleaseResource() override { _calls->push_back("ReleaseResource"); }
    void TryProcessToNext() override { _calls->push_back("TryProcessToNext"); }
    void ProcessQuit() override { _calls->push_back("ProcessQuit"); }
    void ProcessRestartHandler() override { _calls->push_back("ProcessRestartHandler"); }

    std::function<void()> countdownFinished;

private:
    // Shared with the fixture because the log is still read after the stage has been destroyed.
    std::shared_ptr<Calls> _calls;
};

// Addresses are compared for identity and not followed; previous and entered are equal when a
// state enters itself again.
struct Change {
    const void* previous;
    const void* entered;
    friend bool operator==(const Change&, const Change&) = default;
};

class GameStateMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The default hub outlives the fixture, so the observer is removed again in TearDown;
        // otherwise a later post would call into a destroyed object. The size is asserted before
        // the two pointers are read, and a failure there leaves just this lambda, not the test.
        NotificationHub::Default().AddObserver(kGameStateChangedNotification, this, [this](const NotificationArgs& a) {
            ASSERT_EQ(a.Size(), 2u);
            changes.push_back({a.PointerAt(0), a.PointerAt(1)});
        });
    }
    void TearDown() override { NotificationHub::Default().RemoveObserver(this); }

    std::shared_ptr<Calls> calls = std::make_shared<Calls>();
    std::shared_ptr<RecordingStage> stage = std::make_shared<RecordingStage>(calls);
    std::vector<Change> changes;
};

// NameOf indexes its names by these values, so both lists must keep the same order.
enum class Kind { Playing, Pause, Over, Quite, Restart };

std::type_index ClassOf(Kind k) {
    switch (k) {
    case Kind::Playing:
        return typeid(GamePlayingState);
    case Kind::Pause:
        return typeid(GamePauseState);
    case Kind::Over:
        return typeid(GameOverState);
    case Kind::Quite:
        return typeid(GameQuiteState);
    case Kind::Restart:
        return typeid(GameRestartState);
    }
    return typeid(void);
}

const char* NameOf(Kind k) {
    static const char* names[] = {"Playing", "Pause", "Over", "Quite", "Restart"};
    return names[static_cast<int>(k)];
}

// What entering `to` from `from` must ask of the play room.
Calls ExpectedCalls(Kind from, Kind to) {
    // Where the machine comes from matters for two targets. Playing from pause asks for the
    // countdown and leaves the stage stopped until it ends, while from the other states it resumes
    // at once. Pause from pause asks for nothing.
    switch (to) {
    case Kind::Playing:
        if (from == Kind::Pause) return {"TryDismissPauseNode", "ShowCountDownStartNode"};
        return {"TryDismissPauseNode", "SetStage(false)"};
    case Kind::Pause:
        if (from == Kind::Pause) return {};
        return {"SetStage(true)", "TryDismissCountDownNode", "ShowPauseNode"};
    case Kind::Over:
        return {"ReleaseResource", "TryProcessToNext"};
    case Kind::Quite:
        return {"ReleaseResource", "ProcessQuit"};
    case Kind::Restart:
        return {"ReleaseResource", "ProcessRestartHandler"};
    }
    return {};
}

} // namespace

TEST_F(GameStateMachineTest, StartsPausedWithoutEnteringAndFirstPlayGoesThroughTheCountdown) {
    GameStateMachine machine(stage);
    EXPECT_TRUE(machine.IsIn<GamePauseState>());
    EXPECT_TRUE(calls->empty());
    EXPECT_TRUE(changes.empty());

    GameState* pause = machine.CurrentState();
    machine.Enter<GamePlayingState>();
    EXPECT_TRUE(machine.IsIn<GamePlayingState>());
    // The music must not start before the countdown has run out.
    EXPECT_EQ(*calls, (Calls{"TryDismissPauseNode", "ShowCountDownStartNode"}));
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], (Change{pause, machine.CurrentState()}));

    ASSERT_TRUE(stage->countdownFinished);
    // Running the stored action stands for the countdown reaching its end; that is what starts the
    // stage.
    stage->countdownFinished();
    EXPECT_EQ(calls->back(), "SetStage(false)");
}

TEST_F(GameStateMachineTest, SecondPauseOnlyAnnouncesItself) {
    GameStateMachine machine(stage);
    machine.JudgeEnter<GamePlayingState>();
    calls->clear();
    changes.clear();

    machine.Enter<GamePauseState>();
    GameState* pause = machine.CurrentState();
    machine.Enter<GamePauseState>();
    EXPECT_EQ(*calls, (Calls{"SetStage(true)", "TryDismissCountDownNode", "ShowPauseNode"}));
    ASSERT_EQ(changes.size(), 2u);
    // The second entry makes no further calls, yet it is still announced, with the same object on
    // both sides.
    EXPECT_EQ(changes[1], (Change{pause, pause}));
}

TEST_F(GameStateMachineTest, EveryTransitionIsAllowedAndActsOnThePlayRoom) {
    const Kind kinds[] = {Kind::Playing, Kind::Pause, Kind::Over, Kind::Quite, Kind::Restart};
    for (Kind from : kinds) {
        for (Kind to : kinds) {
            SCOPED_TRACE(std::string(NameOf(from)) + " -> " + NameOf(to));
            GameStateMachine machine(stage);
            // Puts the machine in the starting state; what that records is cleared before the
            // transition under test.
            machine.JudgeEnter(ClassOf(from));
            GameState* before = machine.CurrentState();
            ASSERT_EQ(std::type_index(typeid(*before)), ClassOf(from));
            // All 25 pairs are allowed, a state to itself included.
            EXPECT_TRUE(before->IsValidNextState(ClassOf(to)));
            calls->clear();
            changes.clear();

            machine.Enter(ClassOf(to));
            GameState* after = machine.CurrentState();
            EXPECT_EQ(std::type_index(typeid(*after)), ClassOf(to));
            EXPECT_EQ(*calls, ExpectedCalls(from, to));
            ASSERT_EQ(changes.size(), 1u);
            EXPECT_EQ(changes[0], (Change{before, after}));
        }
    }
}

TEST_F(GameStateMachineTest, ClassesOtherThanTheFiveAreRefused) {
    GameStateMachine machine(stage);
    GameState* pause = machine.CurrentState();
    // The base class of the states and an unrelated type: neither names a state to enter, so both
    // ways in leave the machine, the calls and the announcements untouched.
    for (std::type_index other : {std::type_index(typeid(GameState)), std::type_index(typeid(int))}) {
        machine.Enter(other);
        machine.JudgeEnter(other);
    }
    EXPECT_EQ(machine.CurrentState(), pause);
    EXPECT_TRUE(calls->empty());
    EXPECT_TRUE(changes.empty());
}

TEST_F(GameStateMachineTest, AfterThePlayRoomIsGoneStatesOnlyAnnounceThemselves) {
    GameStateMachine machine(stage);
    machine.Enter<GamePlayingState>();
    // The action is stored in the stage, so it is copied out before the stage goes. The copy also
    // proves a point: if the action held the play room strongly, the weak pointer below would not
    // expire.
    auto finishCountdown = stage->countdownFinished;
    calls->clear();
    changes.clear();

    // The machine holds the play room weakly: dropping the last owner destroys it.
    std::weak_ptr<RecordingStage> watch = stage;
    stage.reset();
    ASSERT_TRUE(watch.expired());

    machine.Enter<GamePauseState>();
    machine.Enter<GameOverState>();
    // Both entries are announced and take effect though there is no play room left to call.
    EXPECT_EQ(changes.size(), 2u);
    EXPECT_TRUE(machine.IsIn<GameOverState>());
    // A countdown still running when the play room goes away must not resume anything.
    ASSERT_TRUE(finishCountdown);
    finishCountdown();
    EXPECT_TRUE(calls->empty());
}
