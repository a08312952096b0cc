/*
 * Checks how one lane's state machine switches the track, glow and flash nodes as it moves between
 * key states. The fixture builds a machine for the second lane on the shared layout, enters states
 * by type and reads the outcome from the nodes, from IsIn and from CurrentState. Enter may refuse
 * a change, while JudgeEnter forces it. Several results depend on the state being left, so the
 * order of the calls in a test matters.
 */
#include "playroom/view/lanes/KeyStateMachine.h"

#include "playroom/view/lanes/LaneKeyStateMachines.h"
#include "tests/playroom/view/LaneTestSupport.h"

namespace Korvo::Game::Testing {
namespace {

using namespace StateMachines;

class KeyStateMachineTest : public LaneNodesTest {
protected:
    void SetUp() override {
        LaneNodesTest::SetUp();
        // Second has lane index 1, which is why the helpers are called with 1 while the node names
        // end in 2.
        machine = LaneKeyStateMachines::GenSingleKeyStatusMachine(GameDetailKeyType::Second, bg);
    }
    // Every case starts from the layout's look with a machine that has not been entered.
    void Fresh() {
        // Nodes outlive a machine, so whatever the previous case switched on has to be put out by
        // hand.
        for (const char* n : {"Track", "Drum", "FlashRotationEffect"})
            Lane(n, 1)->SetActive(false);
        // A new machine has no current state, so nothing from the previous case can affect whether
        // a change is allowed.
        machine = LaneKeyStateMachines::GenSingleKeyStatusMachine(GameDetailKeyType::Second, bg);
    }
    // What the lane shows: track, glow, flash.
    std::string Look() const {
        // One character per node, with a dash for a hidden one: "T-F" is track and flash without
        // glow.
        return std::string(Shown("Track", 1) ? "T" : "-") + (Shown("Drum", 1) ? "G" : "-") +
               (Shown("FlashRotationEffect", 1) ? "F" : "-");
    }
    std::unique_ptr<KeyStateMachine> machine;
};

TEST_F(KeyStateMachineTest, StatesAreBoundToTheirLanesNodes) {
    KeyState& s = machine->TouchingValid();
    EXPECT_EQ(s.KeyNode(), bg->Find("KeyBoard2"));
    EXPECT_EQ(s.TrackNode(), bg->FindPath("StageTrack/Track2"));
    EXPECT_EQ(s.FingerEffectNode(), bg->Find("Drum2"));
    EXPECT_EQ(s.FlashRotationEffectNode(), bg->Find("FlashRotationEffect2"));
    // Building the machine enters no state; the first Enter does that.
    EXPECT_EQ(machine->CurrentState(), nullptr);
}

TEST_F(KeyStateMachineTest, EachTransitionShowsTheLanesLook) {
    using Enter = void (KeyStateMachine::*)();
    struct Case {
        const char* why;
        Enter from;
        Enter to;
        const char* look; // after `to`
        bool toIsCurrent; // false: refused
    };
    const Case cases[] = {
        {"pressed", &KeyStateMachine::Enter<IdleKeyState>, &KeyStateMachine::Enter<TouchingValidKeyState>, "TG-", true},
        {"released", &KeyStateMachine::Enter<TouchingValidKeyState>, &KeyStateMachine::Enter<IdleKeyState>, "---",
         true},
        {"hold struck", &KeyStateMachine::Enter<TouchingValidKeyState>,
         &KeyStateMachine::Enter<TouchingLineHitKeyState>, "T-F", true},
        {"tap struck", &KeyStateMachine::Enter<TouchingValidKeyState>,
         &KeyStateMachine::Enter<TouchingSingleHitKeyState>, "T--", true},
        {"tap look refused while holding", &KeyStateMachine::Enter<TouchingLineHitKeyState>,
         &KeyStateMachine::Enter<TouchingSingleHitKeyState>, "T-F", false},
        {"hold finished: valid puts the flash out", &KeyStateMachine::Enter<TouchingLineHitKeyState>,
         &KeyStateMachine::Enter<TouchingValidKeyState>, "TG-", true},
        {"hold given up: invalid puts the flash out", &KeyStateMachine::Enter<TouchingLineHitKeyState>,
         &KeyStateMachine::Enter<TouchingInvalidKeyState>, "T--", true},
        {"idle leaves the flash alone", &KeyStateMachine::Enter<TouchingLineHitKeyState>,
         &KeyStateMachine::Enter<IdleKeyState>, "--F", true},
    };
    // Each case starts fresh, enters the first state, remembers it, then tries the second. A
    // refusal shows as an unchanged state pointer, and the look must then still be that of the
    // first state.
    for (const Case& c : cases) {
        Fresh();
        (machine.get()->*c.from)();
        KeyState* before = machine->CurrentState();
        (machine.get()->*c.to)();
        EXPECT_EQ(Look(), c.look) << c.why;
        EXPECT_EQ(machine->CurrentState() != before, c.toIsCurrent) << c.why;
    }
}

TEST_F(KeyStateMachineTest, RefusedSingleHitKeepsTheLineHitStateAndJudgeEnterOverridesIt) {
    machine->Enter<TouchingLineHitKeyState>();
    machine->Enter<TouchingSingleHitKeyState>();
    EXPECT_TRUE(machine->IsIn<TouchingLineHitKeyState>());
    // JudgeEnter skips the check that made Enter turn this same change down.
    machine->JudgeEnter<TouchingSingleHitKeyState>();
    EXPECT_TRUE(machine->IsIn<TouchingSingleHitKeyState>());
}

TEST_F(KeyStateMachineTest, EnteringTheLineHitAgainDoesNotStartTheFlashOver) {
    Node* flash = Lane("FlashRotationEffect", 1);
    Animator* animator = AnimatorOf("FlashRotationEffect", 1);
    // Switched off by hand, so finding it enabled later proves that entering the line hit started
    // it.
    animator->SetEnabled(false);
    machine->Enter<TouchingValidKeyState>();
    machine->Enter<TouchingLineHitKeyState>();
    EXPECT_TRUE(flash->ActiveSelf());
    EXPECT_TRUE(animator->Enabled());

    // The flash's own animation may switch it off while the hold is still held; a re-entry of the
    // same state must not bring it back or restart it.
    flash->SetActive(false);
    animator->SetEnabled(false);
    machine->Enter<TouchingLineHitKeyState>();
    EXPECT_FALSE(flash->ActiveSelf());
    EXPECT_FALSE(animator->Enabled());

    // A new hold starts it again.
    machine->Enter<TouchingValidKeyState>();
    machine->Enter<TouchingLineHitKeyState>();
    EXPECT_TRUE(flash->ActiveSelf());
    EXPECT_TRUE(animator->Enabled());
}

// Here the flash is switched on from outside. Neither the valid nor the invalid state is entered
// from a line hit, so both leave it on, and only the glow goes out.
TEST_F(KeyStateMachineTest, FlashShownByOthersIsHiddenOnlyWhenLeavingALineHit) {
    Lane("FlashRotationEffect", 1)->SetActive(true);
    machine->Enter<TouchingValidKeyState>();
    machine->Enter<TouchingInvalidKeyState>();
    EXPECT_EQ(Look(), "T-F");
}

TEST_F(KeyStateMachineTest, UnknownClassDoesNothingAndGoneNodesAreLeftAlone) {
    machine->Enter<TouchingValidKeyState>();
    KeyState* current = machine->CurrentState();
    // Neither int nor the base class KeyState names one of the five states, so both calls must
    // leave the current state as it is.
    machine->JudgeEnter(typeid(int));
    machine->Enter(typeid(KeyState));
    EXPECT_EQ(machine->CurrentState(), current);

    // Once its node is destroyed a state reports null instead of an old pointer, and later changes
    // skip that node but still switch the track.
    Node::DestroyImmediate(Lane("Drum", 1));
    Node::DestroyImmediate(Lane("FlashRotationEffect", 1));
    EXPECT_EQ(machine->TouchingValid().FingerEffectNode(), nullptr);
    machine->Enter<TouchingLineHitKeyState>();
    machine->Enter<IdleKeyState>();
    EXPECT_FALSE(Shown("Track", 1));
}

// One null among the five is enough to make the constructor throw. The node passed in is the same
// everywhere because it plays no part in the check.
TEST_F(KeyStateMachineTest, MachineNeedsAllFiveStates) {
    Node* n = bg->Find("KeyBoard1");
    EXPECT_THROW(KeyStateMachine(std::make_unique<IdleKeyState>(n, n, n, n), nullptr,
                                 std::make_unique<TouchingLineHitKeyState>(n, n, n, n),
                                 std::make_unique<TouchingSingleHitKeyState>(n, n, n, n),
                                 std::make_unique<TouchingValidKeyState>(n, n, n, n)),
                 std::invalid_argument);
}

} // namespace
} // namespace Korvo::Game::Testing
