/*
 * Moves simulated fingers over a scroll area and checks the offset that results, along with
 * inertia, elastic and clamped ends, hit testing and clipping. Touches take effect when a frame
 * runs, so each press, move and release is followed by Frame before anything is read. Offsets grow
 * as the finger moves up, from 0 at the top of the content to 2400 at its end, while direct calls
 * such as ScrollBy change the offset without a frame.
 */
#include "platform/engine/ScrollArea.h"

#include "platform/engine/Node.h"
#include "platform/engine/RectMask.h"
#include "platform/engine/TouchInput.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace Quorlin::Platform::Testing {
namespace {

// A 400x600 area at screen (100..500, 100..700) over a 400x3000 content.
class ScrollAreaTest : public EngineTest {
protected:
    // With anchors and pivot at zero, the local position is the lower left corner of the area. The
    // content is 3000 high in a 600 high view, which leaves a range of 3000 - 600 = 2400.
    void SetUp() override {
        EngineTest::SetUp();
        Node* n = Node::Create("Scroll");
        n->SetAnchors({0, 0}, {0, 0});
        n->SetPivot({0, 0});
        n->SetSize({400, 600});
        n->SetLocalPosition({100, 100, 0});
        area = n->AddComponent<ScrollArea>();
        content = Node::Create("Content", n);
        content->SetSize({400, 3000});
        area->SetContent(content);
        Frame();
    }
    // Drags a finger from `from` by `dy` screen pixels in `steps` frames, then lifts it.
    void Drag(Vec2 from, float dy, int steps) {
        auto& touch = TouchInput::Instance();
        const int f = touch.PressFinger(from);
        Frame();
        for (int i = 1; i <= steps; ++i) {
            // Each position is worked out from the start point, so rounding does not add up: 300
            // px in 3 steps gives 100, 200 and 300.
            touch.MoveFinger(f, {from.x, from.y + dy * static_cast<float>(i) / static_cast<float>(steps)});
            Frame();
        }
        // The finger lifts straight after its last move with no resting frame between, so the drag
        // still has speed for inertia to use.
        touch.ReleaseFinger(f);
        Frame();
    }
    ScrollArea* area = nullptr;
    Node* content = nullptr;
};

TEST_F(ScrollAreaTest, DragMovesTheContentWithTheFinger) {
    auto& touch = TouchInput::Instance();
    const int f = touch.PressFinger({300, 300});
    Frame();
    touch.MoveFinger(f, {300, 550}); // finger up 250 px: the view moves 250 px down the content
    Frame();
    EXPECT_FLOAT_EQ(area->ScrollOffset().y, 250.0f);
    EXPECT_FLOAT_EQ(content->LocalPosition().y, 250.0f);
    EXPECT_TRUE(area->Scrolled());
    touch.ReleaseFinger(f);
    Frame();
    // A tap that wobbles a few pixels is still a tap for the rows' buttons.
    const int tap = touch.PressFinger({300, 300});
    Frame();
    touch.MoveFinger(tap, {300, 305});
    Frame();
    // This was true after the first drag, so a new press has to reset it; 5 px is too little to
    // set it again.
    EXPECT_FALSE(area->Scrolled());
    touch.ReleaseFinger(tap);
    Frame();
}

TEST_F(ScrollAreaTest, AFingerOutsideTheAreaDoesNotDrag) {
    // The area ends at x = 500, so a press at 700 misses it although its height is in range.
    Drag({700, 300}, 250.0f, 5);
    EXPECT_FLOAT_EQ(area->ScrollOffset().y, 0.0f);
}

TEST_F(ScrollAreaTest, InertiaCoastsAfterTheFlickAndComesToRest) {
    Drag({300, 150}, 300.0f, 3); // a quick flick
    const float released = area->ScrollOffset().y;
    EXPECT_GT(area->Velocity().y, 0.0f);
    Frames(10);
    const float coasted = area->ScrollOffset().y;
    EXPECT_GT(coasted, released);
    Frames(600);
    // The speed must reach exactly zero rather than keep shrinking, otherwise the offset would go
    // on creeping in the frames below.
    EXPECT_EQ(area->Velocity().y, 0.0f);
    const float rest = area->ScrollOffset().y;
    Frames(10);
    EXPECT_EQ(area->ScrollOffset().y, rest);
    EXPECT_LE(rest, area->MaxOffset().y);
}

TEST_F(ScrollAreaTest, WithoutInertiaTheContentStopsWhereTheFingerLeftIt) {
    area->SetInertia(false);
    Drag({300, 150}, 300.0f, 3);
    const float released = area->ScrollOffset().y;
    Frames(30);
    EXPECT_EQ(area->ScrollOffset().y, released);
}

TEST_F(ScrollAreaTest, ElasticOverscrollFollowsLessAndSpringsBack) {
    auto& touch = TouchInput::Instance();
    const int f = touch.PressFinger({300, 600});
    Frame();
    // The list is already at offset 0, so an undamped pull would give exactly -300.
    touch.MoveFinger(f, {300, 300}); // 300 px past the top
    Frame();
    const float over = area->ScrollOffset().y;
    EXPECT_LT(over, 0.0f);
    EXPECT_GT(over, -300.0f) << "the pull past an end is damped";
    touch.ReleaseFinger(f);
    Frame();
    Frames(60);
    EXPECT_FLOAT_EQ(area->ScrollOffset().y, 0.0f);
}

TEST_F(ScrollAreaTest, ClampedMovementNeverLeavesTheRange) {
    area->SetMovement(ScrollArea::Movement::Clamped);
    // The same 300 px pull as in the elastic test, but here the offset may not go below 0 at all.
    Drag({300, 600}, -300.0f, 3);
    EXPECT_FLOAT_EQ(area->ScrollOffset().y, 0.0f);
}

TEST_F(ScrollAreaTest, WheelStepsAndPositionsAreClampedToTheRange) {
    area->ScrollBy({0, 120});
    EXPECT_FLOAT_EQ(area->ScrollOffset().y, 120.0f);
    area->ScrollBy({0, 100000});
    // 120 + 100000 is cut to the end of the range, 2400, which is normalized position 1; a
    // position of 0.5 then gives 1200.
    EXPECT_FLOAT_EQ(area->ScrollOffset().y, 2400.0f);
    EXPECT_FLOAT_EQ(area->NormalizedPosition().y, 1.0f);
    area->SetNormalizedPosition({0, 0.5f});
    EXPECT_FLOAT_EQ(area->ScrollOffset().y, 1200.0f);
    area->ScrollBy({0, -5000});
    EXPECT_FLOAT_EQ(area->ScrollOffset().y, 0.0f);
    EXPECT_EQ(ScrollArea::AreaAt({300, 300}), area);
    EXPECT_EQ(ScrollArea::AreaAt({800, 300}), nullptr);
}

TEST_F(ScrollAreaTest, TheAreaClipsItsSubtreeToItsRectangle) {
    Node* row = Node::Create("Row", content);
    Rect clip;
    ASSERT_TRUE(RectMask::ClipFor(row, clip));
    // The rectangle is x, y, width and height, so it reaches to 500 and 700. The row gets it from
    // the area two levels up.
    EXPECT_EQ(clip, (Rect{100, 100, 400, 600}));
    Rect none;
    // The area's parent lies outside the clipped subtree, so there is no clip and the output
    // rectangle is not looked at.
    EXPECT_FALSE(RectMask::ClipFor(area->GetNode()->Parent(), none));
    // This quad spans y 650 to 750 across the top edge at 700, so a partial overlap counts. The
    // next one ends at 90, below the bottom edge at 100.
    const Vec2 inside[4] = {{150, 650}, {250, 650}, {250, 750}, {150, 750}};
    const Vec2 below[4] = {{150, 0}, {250, 0}, {250, 90}, {150, 90}};
    EXPECT_TRUE(RectMask::Overlaps(clip, inside, 4));
    EXPECT_FALSE(RectMask::Overlaps(clip, below, 4));
}

} // namespace
} // namespace Quorlin::Platform::Testing
