/*
 * Checks how the builder turns the node tree into a flat list of draw entries, ordered from back
 * to front. Tests create nodes and components, which register with the engine singleton, then call
 * Build and inspect the entries for order, geometry, colour and clipping. Nodes without a parent
 * are placed relative to the screen centre, (540, 960) on the canvas, and most expected
 * coordinates start from there. The builder belongs to the fixture and keeps polygon
 * triangulations between calls to Build, so repeated builds within a test are not independent.
 */
#include "platform/backends/sdl/DrawList.h"

#include <gtest/gtest.h>

#include "platform/engine/Button.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Node.h"
#include "platform/engine/RectMask.h"

using namespace Quorlin::Platform;

namespace {

class DrawListTest : public ::testing::Test {
protected:
    // The node tree is shared by the whole process, and a node left over from another test would
    // appear as an extra entry in this one's list.
    void SetUp() override { Engine::Instance().Reset(); }
    void TearDown() override { Engine::Instance().Reset(); }

    static Image* AddImage(const char* name, Node* parent, Color c, Vec2 size = {100, 100}) {
        Node* n = Node::Create(name, parent);
        n->SetSize(size);
        auto* img = n->AddComponent<Image>();
        img->SetColor(c);
        return img;
    }
    DrawListBuilder builder;
};

TEST_F(DrawListTest, HierarchyOrderParentsFirstLaterSiblingsOnTopInactiveSkipped) {
    Node* root = Node::Create("Canvas");
    auto* back = AddImage("Back", root, {1, 0, 0, 1});
    auto* child = AddImage("Child", back->GetNode(), {0, 1, 0, 1});
    auto* hidden = AddImage("Hidden", root, {0, 0, 1, 1});
    auto* front = AddImage("Front", root, {1, 1, 1, 1});
    hidden->GetNode()->SetActive(false);
    auto* disabled = AddImage("Disabled", root, {1, 1, 0, 1});
    disabled->SetEnabled(false);
    // An alpha of 0 would paint nothing, so this image is left out like the inactive node and the
    // disabled component. Of six images three remain.
    auto* clear = AddImage("Clear", root, {1, 1, 0, 0});

    const auto list = builder.Build();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].source, back);
    // The walk goes depth first: Child comes straight after its parent and before Front, although
    // Front is nearer the root.
    EXPECT_EQ(list[1].source, child);
    EXPECT_EQ(list[2].source, front);
    (void)clear;
}

TEST_F(DrawListTest, CornersAreTheNodeRectangleOnTheCanvas) {
    auto* img = AddImage("A", nullptr, {1, 1, 1, 1}, {200, 100});
    img->GetNode()->SetLocalPosition({-240, 500, 0}); // centre of the screen + offset
    img->GetNode()->SetLocalRotation(90);
    const auto list = builder.Build();
    ASSERT_EQ(list.size(), 1u);
    // Corner 0 is the bottom left before rotation, at (-100, -50) from the pivot. The quarter turn
    // takes it to (50, -100), which gives (350, 1360). Corner 2 is the opposite one.
    const auto c = list[0].Corners();
    // Rotated a quarter turn about its pivot at (300, 1460): the 200-wide side now runs upward.
    EXPECT_NEAR(c[0].x, 350, 1e-3);
    EXPECT_NEAR(c[0].y, 1360, 1e-3);
    EXPECT_NEAR(c[2].x, 250, 1e-3);
    EXPECT_NEAR(c[2].y, 1560, 1e-3);
}

TEST_F(DrawListTest, CanvasGroupAlphaMultipliesAndZeroHidesTheSubtree) {
    Node* group = Node::Create("Group");
    auto* cg = group->AddComponent<CanvasGroup>();
    cg->SetAlpha(0.5f);
    AddImage("A", group, {1, 1, 1, 0.5f});
    auto list = builder.Build();
    ASSERT_EQ(list.size(), 1u);
    // The group's alpha is multiplied into the image's own, 0.5 * 0.5.
    EXPECT_FLOAT_EQ(list[0].color.a, 0.25f);

    cg->SetAlpha(0);
    EXPECT_TRUE(builder.Build().empty());
}

TEST_F(DrawListTest, ButtonTargetShowsPressedAndDisabledTints) {
    auto* img = AddImage("Pause", nullptr, {1, 0.5f, 1, 1});
    auto* button = img->GetNode()->AddComponent<Button>();
    // The tints are read from the builder, so the expectations hold whatever shades it uses.
    const auto& tints = builder.Tints();

    EXPECT_EQ(builder.Build()[0].color, (Color{1, 0.5f, 1, 1}));
    button->PointerDown(7, {540, 960});
    ASSERT_TRUE(button->Pressed());
    // The tint is multiplied in channel by channel. Green starts at 0.5 so that a tint which
    // merely replaced the colour would be noticed.
    EXPECT_EQ(builder.Build()[0].color,
              (Color{tints.pressed.r, 0.5f * tints.pressed.g, tints.pressed.b, 1}));
    // The press is released with the same pointer id before the button is disabled, so the last
    // check sees the disabled tint alone.
    button->PointerUp(7, {540, 960}, false);
    button->SetInteractable(false);
    EXPECT_FLOAT_EQ(builder.Build()[0].color.a, tints.disabled.a);
}

TEST_F(DrawListTest, SliderKnobSitsAtItsValueAndDarkensWhileDragged) {
    Node* n = Node::Create("Volume");
    n->SetSize({400, 40});
    auto* slider = n->AddComponent<Slider>();
    slider->SetValue(0.25f);
    auto list = builder.Build();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].kind, DrawKind::SliderKnob);
    // The track is 400 wide and starts at 540 - 200 = 340; a value of 0.25 puts the knob 100
    // further on, at 440. Its radius is half the height of 40.
    EXPECT_NEAR(list[0].knobCenter.x, 540 - 200 + 100, 1e-3);
    EXPECT_NEAR(list[0].knobRadius, 20, 1e-3);
    EXPECT_FLOAT_EQ(list[0].color.r, builder.Tints().normal.r);
    slider->PointerDown(3, {540, 960});
    EXPECT_FLOAT_EQ(builder.Build()[0].color.r, builder.Tints().pressed.r);
}

TEST_F(DrawListTest, PolygonIsTriangulatedInCanvasSpaceOnlyWhenDirty) {
    Node* n = Node::Create("Body");
    n->SetLocalPosition({-540, -960, 0}); // node origin at the canvas origin
    auto* poly = n->AddComponent<PolygonGraphic>();
    poly->SetPoints({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    poly->SetVerticesDirty();

    auto list = builder.Build();
    ASSERT_EQ(list.size(), 1u);
    // A quad gives two triangles of three points each. Build clears the dirty flag once it has
    // triangulated.
    EXPECT_EQ(list[0].triangles.size(), 6u);
    EXPECT_FALSE(poly->VerticesDirty());
    for (Vec2 p : list[0].triangles) EXPECT_TRUE((p.x == 0 || p.x == 100) && (p.y == 0 || p.y == 100));

    // Moving the node moves the triangles without a new triangulation.
    n->SetLocalPosition({-440, -960, 0});
    list = builder.Build();
    EXPECT_FALSE(poly->VerticesDirty());
    // Whichever diagonal splits the square, each triangle touches its left side, so the smallest x
    // equals the node's new offset, 540 - 440 = 100.
    EXPECT_FLOAT_EQ(std::min(list[0].triangles[0].x, std::min(list[0].triangles[1].x, list[0].triangles[2].x)), 100);

    // New points are picked up once marked dirty.
    poly->SetPoints({{0, 0}, {50, 0}, {0, 50}});
    poly->SetVerticesDirty();
    EXPECT_EQ(builder.Build()[0].triangles.size(), 3u);

    Node::DestroyImmediate(n);
    // Another Build has to forget polygons whose node is gone, or the cache would grow with each
    // one destroyed.
    builder.Build();
    EXPECT_EQ(builder.CachedPolygons(), 0u);
}

TEST_F(DrawListTest, MasksClipTheirSubtreeAndDropWhatLiesWhollyOutside) {
    // Outer mask: canvas (440..640, 860..1060); inner mask narrower on the right.
    Node* outer = Node::Create("Outer");
    outer->SetSize({200, 200});
    outer->AddComponent<RectMask>();
    Node* inner = Node::Create("Inner", outer);
    inner->SetSize({200, 200});
    inner->SetLocalPosition({50, 0, 0});
    inner->AddComponent<RectMask>();
    auto* inside = AddImage("Inside", inner, {1, 0, 0, 1});
    auto* away = AddImage("Away", inner, {0, 1, 0, 1});
    // This puts the image at y 1410 to 1510, far above the masks' upper edge at 1060, so it gets
    // no entry at all.
    away->GetNode()->SetLocalPosition({0, 500, 0});
    auto* sibling = AddImage("Sibling", nullptr, {0, 0, 1, 1});

    const auto list = builder.Build();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].source, inside);
    EXPECT_TRUE(list[0].clipped);
    // Nested masks intersect. The inner one spans x 490 to 690 and the outer one ends at 640,
    // which leaves a width of 150, while the height stays at 200.
    EXPECT_EQ(list[0].clip, (Rect{490, 860, 150, 200}));
    EXPECT_EQ(list[1].source, sibling);
    EXPECT_FALSE(list[1].clipped) << "a mask's clip ends with its subtree";
}

} // namespace
