/*
 * Checks how two singleton bases find or create their component and how they recover once it is
 * destroyed. Instance first looks for a component already in the scene and creates a node only if
 * there is none. The two differ in where that node goes: SingletonMono puts it in the scene that
 * survives loads, MonoSingleton under a shared root in the active scene. Destroying a node is
 * followed by a frame before the next lookup.
 */
#include "platform/core/Log.h"
#include "platform/engine/MonoSingleton.h"
#include "platform/engine/SingletonMono.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace Quorlin::Platform::Testing {

class ToastManager : public Quorlin::Platform::SingletonMono<ToastManager> {};

class WebCacher : public Quorlin::Platform::MonoSingleton<WebCacher> {
public:
    int initials = 0;

protected:
    // Counts its calls, so the tests can tell that repeated lookups initialise an instance only
    // once.
    void Initial() override { ++initials; }
};

namespace {

class SingletonTest : public EngineTest {};

TEST_F(SingletonTest, SingletonMonoCreatesAKeptNodeWhenNoneIsInTheScene) {
    ToastManager* t = ToastManager::Instance();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetNode()->Name(), "(singleton) ToastManager");
    EXPECT_EQ(t->GetNode()->GetScene(), SceneManager::Instance().DontDestroyScene());
    EXPECT_EQ(ToastManager::Instance(), t);
    SceneManager::Instance().LoadScene("Main");
    Frame();
    // Main has replaced the active scene by now; the same pointer comes back because the node
    // lives in the kept scene.
    EXPECT_EQ(ToastManager::Instance(), t);
}

TEST_F(SingletonTest, SingletonMonoTakesTheFirstFoundAndWarnsAboutMore) {
    ToastManager* first = Node::Create("A")->AddComponent<ToastManager>();
    Node::Create("B")->AddComponent<ToastManager>();
    LogCapture log;
    EXPECT_EQ(ToastManager::Instance(), first);
    EXPECT_TRUE(log.Contains("[Singleton] ToastManager should never be more than 1 in scene!"));
    Node::Destroy(first->GetNode());
    Frame();
    // With A gone, the remembered pointer must not be returned; a new search finds B instead of
    // creating a third node.
    EXPECT_EQ(ToastManager::Instance()->GetNode()->Name(), "B");
}

TEST_F(SingletonTest, MonoSingletonFindsThenCreatesUnderTheSingletionRoot) {
    WebCacher* placed = Node::Create("Placed")->AddComponent<WebCacher>();
    EXPECT_EQ(WebCacher::Instance(), placed);
    EXPECT_EQ(WebCacher::Instance(), placed);
    EXPECT_EQ(placed->initials, 1);
    Node::Destroy(placed->GetNode());
    Frame();

    WebCacher* made = WebCacher::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetNode()->Name(), "WebCacher");
    ASSERT_NE(made->GetNode()->Parent(), nullptr);
    EXPECT_EQ(made->GetNode()->Parent()->Name(), "Singletion");
    EXPECT_EQ(made->initials, 1);
    // The root is reused, not duplicated.
    Node::Destroy(made->GetNode());
    Frame();
    WebCacher::Instance();
    // Placed was destroyed earlier, so the shared root is the only root left, and its one child is
    // the newest instance.
    EXPECT_EQ(SceneManager::Instance().ActiveScene()->RootCount(), 1u);
    EXPECT_EQ(SceneManager::Instance().ActiveScene()->FindPath("Singletion")->ChildCount(), 1u);
}

TEST(TypeNameTest, UnqualifiedNames) {
    EXPECT_EQ(TypeName<ToastManager>(), "ToastManager");
    // The last separator in the text is inside the template arguments; cutting there would leave
    // only "Y>".
    EXPECT_EQ(UnqualifiedName("a::b::C<x::Y>"), "C<x::Y>");
}

} // namespace
} // namespace Quorlin::Platform::Testing
