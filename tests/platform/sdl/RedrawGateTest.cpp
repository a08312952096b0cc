/*
 * Feeds draw lists to the gate one after another and checks whether it asks for a draw. A list is
 * compared with the one from the call before, so a call both answers and sets the new baseline,
 * and the order of the calls matters. Invalidate makes the next call ask for a draw even when the
 * list is the same.
 */
#include "platform/backends/sdl/RedrawGate.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Quorlin::Platform;

TEST(RedrawGateTest, AnUnchangedPictureIsDrawnOnceUntilSomethingChangesOrItGoesStale) {
    RedrawGate gate;
    DrawCommand text;
    text.kind = DrawKind::Text;
    text.text = "42";
    std::vector<DrawCommand> list{text};
    EXPECT_TRUE(gate.NeedsDraw(list)) << "the first frame";
    EXPECT_FALSE(gate.NeedsDraw(list));

    // Each field the renderer reads makes the frame differ.
    struct Change {
        const char* what;
        void (*apply)(DrawCommand&);
    };
    const Change changes[] = {
        {"text", [](DrawCommand& c) { c.text = "43"; }},
        {"alpha", [](DrawCommand& c) { c.color.a = 0.5f; }},
        {"position", [](DrawCommand& c) { c.matrix.tx += 1; }},
        {"fill", [](DrawCommand& c) { c.fillAmount = 0.25f; }},
        {"triangles",
         [](DrawCommand& c) {
             c.triangles.push_back({1, 2});
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.what);
        std::vector<DrawCommand> changed = list;
        change.apply(changed.front());
        EXPECT_TRUE(gate.NeedsDraw(changed));
        EXPECT_FALSE(gate.NeedsDraw(changed));
        // Going back to the plain list is a change as well, and it restores the baseline, so the
        // next row differs from it by its own field alone.
        EXPECT_TRUE(gate.NeedsDraw(list));
    }
    std::vector<DrawCommand> longer{text, text};
    EXPECT_TRUE(gate.NeedsDraw(longer));

    // A resize or an expose: the same list is drawn again.
    gate.Invalidate();
    EXPECT_TRUE(gate.NeedsDraw(longer));
    EXPECT_FALSE(gate.NeedsDraw(longer));
}
