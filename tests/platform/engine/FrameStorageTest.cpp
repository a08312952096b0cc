// The per-frame lists keep their storage from frame to frame and are walked in place: callbacks,
// handlers and listeners that add or remove others (or themselves) while a walk runs, and
// components destroyed in the middle of the Update walk, must still get exactly the calls they
// got when every walk ran over a copy.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Event.h"
#include "platform/engine/Node.h"
#include "platform/engine/TouchInput.h"
#include "platform/engine/Tween.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace Quorlin::Platform::Testing {
namespace {

class FrameStorageTest : public EngineTest {};

TEST_F(FrameStorageTest, FrameCallbacksRemovedOrAddedDuringAFrame) {
    auto& loop = FrameLoop::Instance();
    std::vector<std::string> calls;
    // The handles are captured by reference, because the callbacks need values that exist only
    // once Add has returned.
    FrameLoop::Handle self = 0, later = 0, added = 0;
    self = loop.Add(FramePhase::Update, [&] {
        calls.push_back("self");
        loop.Remove(self);  // itself, while it runs
        loop.Remove(later); // one not reached yet this frame
        added = loop.Add(FramePhase::Update, [&] { calls.push_back("added"); });
    });
    later = loop.Add(FramePhase::Update, [&] { calls.push_back("later"); });
    EXPECT_TRUE(loop.Contains(later));
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"self"})) << "an added callback waits for the next frame";
    EXPECT_FALSE(loop.Contains(self));
    EXPECT_FALSE(loop.Contains(later));
    EXPECT_TRUE(loop.Contains(added));
    // The second frame shows both effects: self is gone for good, and the callback added during
    // the first frame now gets its turn.
    Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "added"}));
}

TEST_F(FrameStorageTest, APhaseHookThatReplacesItselfRunsToItsEnd) {
    auto& loop = FrameLoop::Instance();
    std::vector<int> calls;
    // The hook holds its own copy of marker and reads it after replacing itself. That read uses
    // the old closure's storage, which must therefore outlive the assignment and last until the
    // call returns.
    auto marker = std::make_shared<int>(1);
    loop.SetPhaseHook(FramePhase::Timers, [&, marker] {
        loop.SetPhaseHook(FramePhase::Timers, [&] { calls.push_back(2); });
        calls.push_back(*marker); // the old hook's captures are still alive here
    });
    Frame();
    Frame();
    // Setting an empty function clears the hook, which also drops the closure referring to this
    // test's local variables.
    loop.SetPhaseHook(FramePhase::Timers, {});
    EXPECT_FALSE(loop.HasPhaseHook(FramePhase::Timers));
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
}

TEST_F(FrameStorageTest, FingerHandlersRemovedOrAddedWhileAFingerIsDelivered) {
    auto& input = TouchInput::Instance();
    std::vector<std::string> calls;
    TouchInput::HandlerId first = 0, second = 0;
    // On the first press this handler removes second before its turn and then itself, and adds a
    // new one. The new handler is not called for the finger being delivered, but it is for the
    // next one in the same frame, so the unit of the walk is one finger, not one frame.
    first = input.AddFingerDownHandler([&](const Finger&) {
        calls.push_back("first");
        input.RemoveHandler(second);
        input.RemoveHandler(first);
        input.AddFingerDownHandler([&](const Finger&) { calls.push_back("new"); });
    });
    second = input.AddFingerDownHandler([&](const Finger&) { calls.push_back("second"); });
    input.PressFinger({10, 10});
    input.PressFinger({20, 20});
    Frame();
    // The second press already sees the handler added by the first.
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "new"}));
    EXPECT_EQ(input.Fingers().size(), 2u);
}

TEST_F(FrameStorageTest, EventListenersRemovedDuringARaiseAndAnEventDestroyedByItsListener) {
    Event<int> event;
    std::vector<std::string> calls;
    Event<int>::ListenerId a = 0, b = 0;
    // During the first raise this listener removes itself and b, which has not been reached, and
    // adds one that is not called until the second raise. One listener remains, hence the count of
    // 1.
    a = event.AddListener([&](int) {
        calls.push_back("a");
        event.RemoveListener(a);
        event.RemoveListener(b);
        event.AddListener([&](int) { calls.push_back("c"); });
    });
    b = event.AddListener([&](int) { calls.push_back("b"); });
    event.Invoke(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    EXPECT_EQ(event.ListenerCount(), 1u);
    event.Invoke(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));

    auto owned = std::make_unique<Event<>>();
    int after = 0;
    // The listener destroys the event that is calling it. Invoke must notice this before touching
    // its list again, or it would read freed memory; the second listener must not run either.
    owned->AddListener([&] { owned.reset(); });
    owned->AddListener([&] { ++after; });
    owned->Invoke();
    EXPECT_EQ(owned, nullptr);
    EXPECT_EQ(after, 0) << "the raise stops once its event is gone";
}

// Destroys its victim from within Update, at once rather than at the end of the frame, so the walk
// over components loses an entry while it is running. Clearing the pointer keeps later updates
// from destroying the node twice.
class Killer : public Component {
public:
    Node* victim = nullptr;
    int updates = 0;

protected:
    void Update() override {
        ++updates;
        if (victim != nullptr) {
            Node::DestroyImmediate(victim);
            victim = nullptr;
        }
    }
};

class Counter : public Component {
public:
    // Points to a count owned by the test, so the number can still be read after the component is
    // gone. It must be set before the first Update, which writes through it unchecked.
    int* updates = nullptr;

protected:
    void Update() override { ++*updates; }
};

TEST_F(FrameStorageTest, AComponentDestroyedDuringTheUpdateWalkIsSkipped) {
    int victimUpdates = 0;
    Node* killerNode = Node::Create("Killer");
    Node* victimNode = Node::Create("Victim");
    auto* killer = killerNode->AddComponent<Killer>();
    victimNode->AddComponent<Counter>()->updates = &victimUpdates;
    Frame();
    EXPECT_EQ(victimUpdates, 1);
    // The killer was added first and so updates first. In the second frame it runs, the victim is
    // destroyed before its turn and its count stays at 1. The third frame shows that the walk
    // still works after the removal.
    killer->victim = victimNode;
    Frame();
    EXPECT_EQ(killer->updates, 2);
    EXPECT_EQ(victimUpdates, 1);
    Frame();
    EXPECT_EQ(killer->updates, 3);
}

TEST_F(FrameStorageTest, AKeptTweenRestartsFromFreshStartValues) {
    Node* n = Node::Create("N");
    auto& seq = Tweens::MakeSequence();
    // With auto-kill off, the finished sequence stays reachable through its handle and can be
    // restarted; it is merely inactive.
    seq.Append(Tweens::MoveX(n, 100, 1.0f).SetEase(Ease::Linear)).SetAutoKill(false);
    int completions = 0;
    seq.OnComplete([&] { ++completions; });
    const TweenHandle handle = seq.Handle();
    RunUntil(1.5);
    EXPECT_FLOAT_EQ(n->LocalPosition().x, 100);
    EXPECT_EQ(completions, 1);
    ASSERT_NE(handle.Get(), nullptr) << "kept after completing";
    EXPECT_FALSE(handle.IsActive());

    n->SetLocalPosition({40, 0, 0});
    handle.Get()->Restart();
    // The restart at 1.5 s reads the start value again, so at 2.0 s the node should be at 40 +
    // (100 - 40) * 0.5 = 70. One frame moves it by 1, so a tolerance of 0.5 is less than a frame.
    RunUntil(2.0);
    EXPECT_NEAR(n->LocalPosition().x, 70, 0.5) << "halfway from the new start";
    // The kill cuts the second run short without a completion, which is why three starts give two
    // completions. From 2.0 s the third run has until 3.5 s, more than the one second it needs.
    KillTweens(n);
    ASSERT_NE(handle.Get(), nullptr) << "kept after a kill";
    handle.Get()->Restart();
    RunUntil(3.5);
    EXPECT_FLOAT_EQ(n->LocalPosition().x, 100);
    EXPECT_EQ(completions, 2);

    Node::DestroyImmediate(n);
    Frame();
    EXPECT_EQ(handle.Get(), nullptr) << "dropped once its target is gone";
}

} // namespace
} // namespace Quorlin::Platform::Testing
