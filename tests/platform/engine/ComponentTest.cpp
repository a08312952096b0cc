/*
 * Records lifecycle callbacks in a shared list and compares their order with the expected
 * sequence. Nodes are built, switched, destroyed and stepped through frames, which is when Start,
 * Update and deferred destruction happen. Further tests cover application messages, component
 * lookup through the tree and references that expire. The list is global, so the fixture empties
 * it before each test.
 */
#include "platform/engine/Component.h"

#include <string>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/SceneManager.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace Quorlin::Platform::Testing {
namespace {

std::vector<std::string> g_calls;

// Writes each lifecycle call to g_calls with its tag in front. Pause and quit are kept per
// instance instead, so several recorders can be checked separately.
class Recorder : public Component {
public:
    std::string tag = "r";
    std::vector<bool> pauses;
    int quits = 0;

protected:
    void Awake() override { g_calls.push_back(tag + ".Awake"); }
    void OnEnable() override { g_calls.push_back(tag + ".OnEnable"); }
    void Start() override { g_calls.push_back(tag + ".Start"); }
    void Update() override { g_calls.push_back(tag + ".Update"); }
    void OnDisable() override { g_calls.push_back(tag + ".OnDisable"); }
    void OnDestroy() override { g_calls.push_back(tag + ".OnDestroy"); }
    void OnApplicationPause(bool p) override { pauses.push_back(p); }
    void OnApplicationQuit() override { ++quits; }
};

class Other : public Component {};

class ComponentTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        g_calls.clear();
    }
};

TEST_F(ComponentTest, CallOrderOverALifetime) {
    Node* n = Node::Create("N");
    Recorder* r = n->AddComponent<Recorder>();
    // Awake and OnEnable run inside AddComponent on an active node; Start waits for the first
    // frame.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    Frames(2);
    n->SetActive(false);
    n->SetActive(true);
    // Destruction is deferred, so the next frame still delivers one Update before OnDisable and
    // OnDestroy. Start does not repeat after the node was switched off and on.
    Node::Destroy(n);
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.Start", "r.Update", "r.Update",
                                                 "r.OnDisable", "r.OnEnable", "r.Update", "r.OnDisable",
                                                 "r.OnDestroy"}));
    (void)r;
}

// The component sits below an inactive parent, so its own node being active is not enough to wake
// it.
TEST_F(ComponentTest, InactiveNodeDelaysAwakeAndNeverUpdates) {
    Node* parent = Node::Create("P");
    parent->SetActive(false);
    Node* n = Node::Create("N", parent);
    n->AddComponent<Recorder>();
    Frame();
    EXPECT_TRUE(g_calls.empty());
    Node::Destroy(parent);
    Frame();
    EXPECT_TRUE(g_calls.empty()); // never awoken: no OnDestroy either
}

TEST_F(ComponentTest, DisabledComponentSkipsUpdateButStartsWhenEnabled) {
    Node* n = Node::Create("N");
    Recorder* r = n->AddComponent<Recorder>();
    // Disabling comes before the first frame, so Start is still owed. It runs in the first frame
    // after enabling, just before Update.
    r->SetEnabled(false);
    Frame();
    r->SetEnabled(true);
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"r.Awake", "r.OnEnable", "r.OnDisable", "r.OnEnable", "r.Start",
                                                 "r.Update"}));
}

TEST_F(ComponentTest, ApplicationPauseAndQuitReachEveryLiveComponent) {
    Node* a = Node::Create("A");
    Recorder* ra = a->AddComponent<Recorder>();
    Node* b = Node::Create("B", a);
    Recorder* rb = b->AddComponent<Recorder>();
    b->SetActive(false); // awoken, now inactive: still told
    Node* kept = Node::Create("Kept");
    Recorder* rk = kept->AddComponent<Recorder>();
    // This moves the node out of the ordinary scene's lifetime, so the messages must reach it
    // there as well.
    SceneManager::Instance().DontDestroyOnLoad(kept);

    Engine::Instance().SendApplicationPause(true);
    Engine::Instance().SendApplicationPause(false);
    Engine::Instance().SendApplicationQuit();
    for (Recorder* r : {ra, rb, rk}) {
        EXPECT_EQ(r->pauses, (std::vector<bool>{true, false}));
        EXPECT_EQ(r->quits, 1);
    }
}

TEST_F(ComponentTest, GetComponentVariants) {
    Node* a = Node::Create("A");
    Node* b = Node::Create("B", a);
    Node* c = Node::Create("C", b);
    Recorder* deep = c->AddComponent<Recorder>();
    EXPECT_EQ(a->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Recorder>(), deep);
    EXPECT_EQ(deep->GetComponent<Other>(), nullptr);
    b->SetActive(false);
    // With b inactive, the plain search passes over the whole branch; the true argument includes
    // inactive nodes.
    EXPECT_EQ(a->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(a->GetComponentInChildren<Recorder>(true), deep);
    // The search upwards begins at the node itself, so c finds its own component even though b is
    // inactive.
    EXPECT_EQ(c->GetComponentInParent<Recorder>(), deep);
}

TEST_F(ComponentTest, DestroyedComponentLeavesNodeAndRefsExpire) {
    Node* n = Node::Create("N");
    Recorder* r = n->AddComponent<Recorder>();
    ComponentRef<Recorder> ref(r);
    Node::DestroyComponent(r);
    // The reference stays valid until the end of the frame, because DestroyComponent only
    // schedules the removal. Afterwards r dangles, so ref is what gets tested.
    EXPECT_TRUE(ref);
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_EQ(n->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(g_calls.back(), "r.OnDestroy");
}

} // namespace
} // namespace Quorlin::Platform::Testing
