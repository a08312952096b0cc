/*
 * Drives buttons through simulated fingers and counts the clicks that come out. Presses, moves and
 * releases are queued on the shared touch input and take effect when a frame runs, so the tests
 * step frames between an action and its check. Hit testing depends on the image's alpha, the
 * interactable flag, the canvas group and whatever is drawn on top. A separate slider test needs
 * no frames, since its listeners are called directly from the setter.
 */
#include "platform/engine/Button.h"

#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Graphic.h"
#include "platform/engine/TouchInput.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace Quorlin::Platform::Testing {
namespace {

// A 100x100 round button at screen (100..200, 100..200), alpha threshold 0.01.
class ButtonTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Node* n = Node::Create("Round");
        n->SetAnchors({0, 0}, {0, 0});
        n->SetPivot({0, 0});
        n->SetSize({100, 100});
        n->SetLocalPosition({100, 100, 0});
        image = n->AddComponent<Image>();
        image->SetSprite(Sprite::Circle("test-circle", 100, {1, 1, 1, 1}));
        image->SetAlphaHitTestMinimumThreshold(0.01f);
        button = n->AddComponent<Button>();
        button->OnClick().AddListener([this] { ++clicks; });
    }
    // The press gets a frame of its own before the release, so the button is seen as pressed first
    // and the click follows in the second frame.
    void Tap(Vec2 p) {
        const int f = TouchInput::Instance().PressFinger(p);
        Frame();
        TouchInput::Instance().ReleaseFinger(f);
        Frame();
    }
    Image* image = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(ButtonTest, AlphaThresholdDecidesWhatTheTouchHits) {
    struct Case {
        Vec2 at;
        int clicks;
        const char* why;
    };
    // The disc is centred on (150, 150) with radius 50. The point (103, 103) lies about 66 away,
    // so it is inside the square but on transparent pixels; (195, 150) lies 45 away and is still
    // opaque.
    const Case cases[] = {
        {{150, 150}, 1, "centre of the disc"},
        {{103, 103}, 0, "transparent corner inside the rectangle"},
        {{195, 150}, 1, "opaque rim"},
        {{250, 150}, 0, "outside the rectangle"},
    };
    for (const auto& c : cases) {
        clicks = 0;
        Tap(c.at);
        EXPECT_EQ(clicks, c.clicks) << c.why;
    }
    image->SetAlphaHitTestMinimumThreshold(0); // no threshold: the whole rectangle
    clicks = 0;
    Tap({103, 103});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, PressedUntilLiftedAndClickOnlyWhenLiftedOver) {
    auto& in = TouchInput::Instance();
    const int f = in.PressFinger({150, 150});
    Frame();
    EXPECT_TRUE(button->Pressed());
    ASSERT_EQ(in.Fingers().size(), 1u);
    EXPECT_EQ(in.Fingers()[0].screenPosition, (Vec2{150, 150}));
    // Move and release are queued together; the click is decided by where the finger was lifted,
    // not by where it went down.
    in.MoveFinger(f, {400, 400});
    in.ReleaseFinger(f);
    Frame();
    EXPECT_FALSE(button->Pressed());
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(in.Fingers().empty());
}

TEST_F(ButtonTest, NotInteractiveOrBlockedOrCoveredGetsNoClick) {
    button->SetInteractable(false);
    Tap({150, 150});
    EXPECT_EQ(clicks, 0);
    button->SetInteractable(true);

    // Each obstacle is undone before the next is tried, so a missing click can come from one cause
    // at a time. The final tap proves that the button still works.
    auto* group = button->GetNode()->AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    Tap({150, 150});
    EXPECT_EQ(clicks, 0);
    group->SetBlocksRaycasts(true);

    Node* cover = Node::Create("Cover"); // a later root draws on top and takes the touch
    cover->SetAnchors({0, 0}, {1, 1});
    cover->AddComponent<Image>();
    Tap({150, 150});
    EXPECT_EQ(clicks, 0);
    cover->SetActive(false);
    Tap({150, 150});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, FingerEventsWaitForTheInputPhase) {
    std::vector<std::string> seen;
    auto& in = TouchInput::Instance();
    // The id is kept so that this handler can be removed later, while the up handler stays
    // registered.
    auto id = in.AddFingerDownHandler([&](const Finger& f) { seen.push_back("down" + std::to_string(f.id)); });
    in.AddFingerUpHandler([&](const Finger& f) { seen.push_back("up" + std::to_string(f.id)); });
    const int a = in.PressFinger({1, 1});
    const int b = in.PressFinger({2, 2});
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(in.Fingers().empty());
    Frame();
    EXPECT_EQ(in.Fingers().size(), 2u);
    in.RemoveHandler(id);
    in.ReleaseFinger(b);
    in.ReleaseFinger(b); // twice: the second is ignored
    // The down handler is gone by now, so this press leaves no entry in seen, yet it still counts
    // as a finger: a and this one make two.
    in.PressFinger({3, 3});
    Frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"down" + std::to_string(a), "down" + std::to_string(b),
                                              "up" + std::to_string(b)}));
    EXPECT_EQ(in.Fingers().size(), 2u);
}

// Setting 4 twice notifies once, 99 is clamped to 10, and 2.6 becomes 3 with whole numbers on. The
// last set changes the value to 1 silently, so changes ends at 3.
TEST(SliderTest, ClampsAndNotifiesOnChangeOnly) {
    Slider s;
    std::vector<float> changes;
    s.OnValueChanged().AddListener([&](float v) { changes.push_back(v); });
    s.SetRange(0, 10);
    s.SetValue(4);
    s.SetValue(4);
    s.SetValue(99);
    s.SetWholeNumbers(true);
    s.SetValue(2.6f);
    s.SetValueWithoutNotify(1);
    EXPECT_EQ(changes, (std::vector<float>{4, 10, 3}));
    EXPECT_EQ(s.Value(), 1);
}

} // namespace
} // namespace Quorlin::Platform::Testing
