/*
 * Exercises scene loading, prefab instantiation and sprite parsing by comparing the node trees,
 * logs and errors they produce with fixed expectations. A load call is only a request: the active
 * scene changes while a frame runs, so each scene test starts a load, runs Frame or Frames, and
 * then reads ActiveScene. Scenes that fail to load must leave the current one in place. The two
 * LayoutFieldsTest cases call the parser directly and run without the engine fixture.
 */
#include "platform/engine/SceneManager.h"

#include "platform/core/Log.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/Layout.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace Quorlin::Platform::Testing {
namespace {

class SceneManagerTest : public EngineTest {
protected:
    SceneManager& sm = SceneManager::Instance();
};

TEST_F(SceneManagerTest, LoadsLayoutWithComponentsAndReferences) {
    ASSERT_TRUE(sm.LoadScene("Main"));
    EXPECT_EQ(sm.ActiveScene()->Name(), "Untitled"); // switches in the Late phase
    Frame();
    Scene* s = sm.ActiveScene();
    ASSERT_EQ(s->Name(), "Main");
    Node* health = s->FindPath("Canvas/Stage/BasicBgUI/Health");
    ASSERT_NE(health, nullptr);
    auto* img = health->GetComponent<Image>();
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->Type(), ImageType::Filled);
    EXPECT_FLOAT_EQ(img->FillAmount(), 0.5f);
    // An alpha byte of 128 becomes 128/255, about 0.502, so a comparison with 0.5 would fail here.
    EXPECT_NEAR(img->GetColor().a, 128 / 255.0f, 1e-6);
    auto* text = s->FindPath("Canvas/Stage/BasicBgUI/Label")->GetComponent<Text>();
    EXPECT_EQ(text->String(), "0/100");
    EXPECT_EQ(text->Alignment(), TextAlignment::Left);
    Node* start = s->FindPath("Canvas/Start");
    // Comparing pointers shows that the reference was resolved to the Image on this very node, not
    // to a copy.
    EXPECT_EQ(start->GetComponent<Button>()->TargetGraphic(), start->GetComponent<Image>());
    EXPECT_FALSE(s->FindPath("Canvas/Hidden/Inner")->ActiveInHierarchy());
}

TEST_F(SceneManagerTest, HeldBackActivationWaitsAtNinetyPercent) {
    auto op = sm.LoadSceneAsync("Main");
    // Set before the first frame runs; otherwise the load could activate the scene before it is
    // held back.
    op->SetAllowSceneActivation(false);
    int completed = 0;
    op->OnCompleted([&](AsyncOperation& o) {
        ++completed;
        // The handler captures op by reference and compares it with its argument, so op must stay
        // alive until the load has completed.
        EXPECT_EQ(&o, op.get());
    });
    EXPECT_FLOAT_EQ(op->Progress(), 0.0f);
    Frames(5);
    // 0.9 means loaded but not yet activated. The operation stays there, neither done nor
    // completed, for as long as activation is held back.
    EXPECT_FLOAT_EQ(op->Progress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(sm.ActiveScene()->Name(), "Untitled");

    op->SetAllowSceneActivation(true);
    Frame();
    EXPECT_TRUE(op->IsDone());
    EXPECT_FLOAT_EQ(op->Progress(), 1.0f);
    EXPECT_TRUE(op->Error().empty());
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(sm.ActiveScene()->Name(), "Main");
    // Two more frames show that the completion handler fires once and not again on later frames.
    Frames(2);
    EXPECT_EQ(completed, 1);
}

TEST_F(SceneManagerTest, SingleModeReplacesSceneButKeepsSurvivors) {
    std::vector<std::pair<std::string, std::string>> changes;
    sm.AddActiveSceneChangedHandler([&](const std::string& a, const std::string& b) { changes.emplace_back(a, b); });
    sm.LoadScene("Main");
    Frame();
    // A NodeRef is used because the Canvas goes away with Main. A raw pointer would dangle, while
    // the reference can be tested and turns false.
    NodeRef canvas(sm.ActiveScene()->FindPath("Canvas"));
    Node* keeper = Node::Create("Keeper");
    Node* keptChild = Node::Create("Child", keeper);
    sm.DontDestroyOnLoad(keptChild); // keeps its whole root
    sm.LoadScene("Other");
    Frame();
    EXPECT_FALSE(canvas);
    // Only the child was passed in, yet Keeper is found above it, and the pointer is unchanged:
    // the tree was moved, not copied.
    EXPECT_EQ(sm.DontDestroyScene()->FindPath("Keeper/Child"), keptChild);
    EXPECT_NE(sm.ActiveScene()->FindPath("OtherRoot/Cells/FirstCell/HeadNode"), nullptr);
    EXPECT_EQ(changes, (std::vector<std::pair<std::string, std::string>>{{"Untitled", "Main"}, {"Main", "Other"}}));
}

// One scene name that must fail to load; why serves only to label a failing case in the test
// output.
struct BadScene {
    const char* name;
    const char* why;
};

TEST_F(SceneManagerTest, MalformedLayoutsFailAndKeepTheCurrentScene) {
    // Loads Main first, so a failed load that fell back to the empty Untitled scene would be
    // noticed.
    sm.LoadScene("Main");
    Frame();
    const BadScene cases[] = {
        {"Missing", "no file"},
        {"Broken", "field of the wrong type"},
        {"UnknownType", "unregistered component"},
        {"Escape", "prefab path outside the assets"},
        {"SelfPrefab", "prefab containing itself"},
        {"../Scenes/Main", "scene name with a parent step"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Each case gets its own capture, so a message logged by an earlier case cannot satisfy
        // the check below.
        LogCapture log;
        auto op = sm.LoadSceneAsync(c.name);
        Frames(2);
        EXPECT_TRUE(op->IsDone());
        EXPECT_FALSE(op->Error().empty());
        // A failed load is done but stops short of full progress, so IsDone alone does not mean
        // success; Error has to be read as well.
        EXPECT_LT(op->Progress(), 1.0f);
        EXPECT_EQ(sm.ActiveScene()->Name(), "Main");
        EXPECT_NE(sm.ActiveScene()->FindPath("Canvas/Start"), nullptr);
        EXPECT_TRUE(log.Contains("SceneManager >> cannot load scene"));
    }
}

TEST_F(SceneManagerTest, PrefabInstantiatedTwiceGivesIndependentCopies) {
    Node* parent = Node::Create("CellNodes");
    Node* a = Instantiate("Prefabs/Cell", parent);
    Node* b = Instantiate("Prefabs/Cell", parent);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(parent->ChildCount(), 2u);
    EXPECT_EQ(a->Name(), "SingleHitCell");
    // Moves the head in one copy only. The other still being at zero shows that the copies share
    // no nodes.
    a->Find("HeadNode")->SetLocalPosition({1, 2, 3});
    EXPECT_EQ(b->Find("HeadNode")->LocalPosition(), (Vec3{}));
    // Both share the one generated sprite.
    EXPECT_EQ(a->GetComponent<Image>()->GetSprite(), b->GetComponent<Image>()->GetSprite());
    EXPECT_NE(a->Find("Effect")->GetComponent<Animator>(), b->Find("Effect")->GetComponent<Animator>());

    LogCapture log;
    EXPECT_EQ(Instantiate("Prefabs/Nope", parent), nullptr);
    // The failed call must not leave a half-built child behind, so the count stays at the two
    // cells made above.
    EXPECT_EQ(parent->ChildCount(), 2u);
}

TEST(LayoutFieldsTest, RejectsHostileInput) {
    // A root that is an array instead of an object, an object that never closes, and 10000 nested
    // brackets, which could exhaust the stack of a parser that recurses per level.
    const std::string bad[] = {"[1,2]", "{", std::string(10000, '[')};
    for (const std::string& text : bad) {
        // Only the first 20 characters go into the failure message, as one of the inputs is 10000
        // long.
        EXPECT_THROW(LayoutLoader::Parse("x", text), LayoutError) << text.substr(0, 20);
    }
}

TEST(LayoutFieldsTest, GeneratedSpritesNeverLookForImageFiles) {
    LogCapture log;
    const nlohmann::json named = {{"generate", "roundedRect"}, {"size", {40, 20}}, {"radius", 6},
                                  {"color", "#336699"}, {"name", "test_named_card"}};
    const nlohmann::json unnamed = {{"generate", "circle"}, {"size", {16, 16}}, {"color", "#FFFFFF"}};
    const auto a = LayoutFields::ParseSprite(named, "sprite");
    const auto b = LayoutFields::ParseSprite(unnamed, "sprite");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(LayoutFields::ParseSprite(unnamed, "sprite"), b) << "an unnamed generator is made once";
    // The streamed message is evaluated only when the check fails, which is when Lines has an
    // entry, so front is not called on an empty list.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    // The cache is shared by the whole process and no fixture cleans up here, so the generated
    // sprites are dropped by hand.
    SpriteCache::Instance().Clear();
}

} // namespace
} // namespace Quorlin::Platform::Testing
