/*
 * Checks the node tree: lookup by name and path, active state inherited from ancestors,
 * reparenting, deferred destruction and placement on screen. Nodes created without a parent become
 * roots of the active scene, and several tests look there for the result. Placement combines
 * anchors, pivot, size and the local transform down the parent chain. Destruction needs a frame to
 * take effect, whereas the other changes can be read at once.
 */
#include "platform/engine/Node.h"

#include "platform/engine/SceneManager.h"
#include "platform/engine/TouchInput.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace Quorlin::Platform::Testing {
namespace {

class NodeTest : public EngineTest {};

TEST_F(NodeTest, FindsChildrenByNameAndPath) {
    Node* root = Node::Create("Stage");
    Node* bg = Node::Create("BasicBgUI", root);
    Node* cells = Node::Create("CellNodes", bg);
    Node::Create("CellNodes", root); // same name at another level must not be found by the path

    EXPECT_EQ(root->Find("BasicBgUI"), bg);
    // Find looks at direct children and skips the node of the same name under BasicBgUI. It also
    // takes a slash as part of the name, so paths need FindPath.
    EXPECT_EQ(root->Find("CellNodes"), root->ChildAt(1));
    EXPECT_EQ(root->FindPath("BasicBgUI/CellNodes"), cells);
    EXPECT_EQ(root->FindPath("BasicBgUI/Missing"), nullptr);
    EXPECT_EQ(root->Find("CellNodes/x"), nullptr);
    EXPECT_EQ(SceneManager::Instance().ActiveScene()->FindPath("Stage/BasicBgUI/CellNodes"), cells);
    EXPECT_EQ(cells->Path(), "Stage/BasicBgUI/CellNodes");
}

TEST_F(NodeTest, ActiveInHierarchyFollowsEveryAncestor) {
    Node* a = Node::Create("A");
    Node* b = Node::Create("B", a);
    Node* c = Node::Create("C", b);
    a->SetActive(false);
    // ActiveSelf is the node's own switch and stays on; only the combined state follows the
    // ancestors.
    EXPECT_TRUE(c->ActiveSelf());
    EXPECT_FALSE(c->ActiveInHierarchy());
    a->SetActive(true);
    b->SetActive(false);
    EXPECT_FALSE(c->ActiveInHierarchy());
    EXPECT_TRUE(a->ActiveInHierarchy());
    c->SetParent(a); // moving out from under the inactive node activates it
    EXPECT_TRUE(c->ActiveInHierarchy());
}

TEST_F(NodeTest, SetParentKeepsLocalValuesAndRefusesCycles) {
    Node* a = Node::Create("A");
    a->SetLocalPosition({100, 0, 0});
    Node* b = Node::Create("B");
    b->SetLocalPosition({5, 6, 0});
    b->SetLocalScale({2, 2, 1});
    b->SetParent(a);
    EXPECT_EQ(b->LocalPosition(), (Vec3{5, 6, 0}));
    EXPECT_EQ(b->LocalScale(), (Vec3{2, 2, 1}));
    EXPECT_EQ(b->Parent(), a);
    // b is already a child of a, so accepting this would make each the ancestor of the other and
    // leave walks up the tree without an end.
    a->SetParent(b); // a cycle: ignored
    EXPECT_EQ(a->Parent(), nullptr);
    // A null parent does not orphan the node; it becomes a root of the active scene.
    b->SetParent(nullptr);
    EXPECT_EQ(b->GetScene(), SceneManager::Instance().ActiveScene());
    EXPECT_EQ(a->ChildCount(), 0u);
}

TEST_F(NodeTest, DestroyIsDeferredToTheEndOfTheFrame) {
    Node* a = Node::Create("A");
    Node* child = Node::Create("Child", a);
    NodeRef ref(a), childRef(child);
    Node::Destroy(a);
    // Until the frame ends the node is only marked: references hold and lookup still finds it.
    // Then the child goes with its parent, and both references turn false.
    EXPECT_TRUE(ref);
    EXPECT_TRUE(a->IsDestroyPending());
    EXPECT_EQ(SceneManager::Instance().ActiveScene()->FindPath("A"), a);
    Frame();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(SceneManager::Instance().ActiveScene()->RootCount(), 0u);
    Node::Destroy(nullptr); // harmless
}

TEST_F(NodeTest, ScreenPlacementFromAnchorsPivotAndTransform) {
    TouchInput::Instance().SetScreenSize({1000, 2000});
    Node* canvas = Node::Create("Canvas");
    canvas->SetAnchors({0, 0}, {1, 1}); // fills the screen
    EXPECT_EQ(canvas->RectSize(), (Vec2{1000, 2000}));
    // The position is that of the pivot, here the middle of the 1000 x 2000 screen.
    EXPECT_EQ(canvas->WorldPosition(), (Vec3{500, 1000, 0}));

    Node* corner = Node::Create("Corner", canvas);
    corner->SetAnchors({0, 0}, {0, 0});
    corner->SetPivot({0, 0});
    corner->SetSize({100, 50});
    corner->SetLocalPosition({10, 20, 0});
    EXPECT_EQ(corner->WorldPosition(), (Vec3{10, 20, 0}));
    // With anchor and pivot at the lower left, the rectangle covers x 10..110 and y 20..70, so
    // (109, 69) is just inside and x 111 just outside.
    EXPECT_TRUE(corner->ContainsScreenPoint({109, 69}));
    EXPECT_FALSE(corner->ContainsScreenPoint({111, 30}));

    Node* rotated = Node::Create("R", canvas); // centred, 100x20, turned a quarter
    rotated->SetSize({100, 20});
    rotated->SetLocalRotation(90);
    // The quarter turn about (500, 1000) makes it cover x 490..510 and y 950..1050. The point
    // (545, 1000) would have been inside before turning.
    EXPECT_TRUE(rotated->ContainsScreenPoint({500, 1045}));
    EXPECT_FALSE(rotated->ContainsScreenPoint({545, 1000}));

    rotated->SetLocalScale({0, 0, 1}); // collapsed: nothing hits, nothing divides by zero
    EXPECT_FALSE(rotated->ContainsScreenPoint({500, 1000}));

    corner->SetWorldPosition({300, 400, 0});
    EXPECT_NEAR(corner->WorldPosition().x, 300, 1e-3);
    EXPECT_NEAR(corner->WorldPosition().y, 400, 1e-3);
}

} // namespace
} // namespace Quorlin::Platform::Testing
