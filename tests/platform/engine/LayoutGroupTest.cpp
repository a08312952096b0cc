/*
 * Lays out three digits in a row through the frame step and checks their positions along and
 * across the axis.
 */
#include "platform/engine/LayoutGroup.h"

#include "tests/platform/engine/EngineTestSupport.h"

namespace Quorlin::Platform::Testing {
namespace {

class LayoutGroupTest : public EngineTest {};

TEST_F(LayoutGroupTest, PlacesActiveChildrenAlongTheAxisOnly) {
    Node* row = Node::Create("NumberLayout");
    row->SetSize({310, 80});
    auto* group = row->AddComponent<LayoutGroup>();
    group->SetSpacing(10);
    // The first padding value insets the left edge by 5, which moves every digit.
    group->SetPadding({5, 0, 0, 0});
    Node* digits[3];
    for (auto*& d : digits) {
        d = Node::Create("Digit", row);
        d->SetSize({62, 80});
        d->SetLocalPosition({0, 30, 0});
    }
    Frame();
    // Row rectangle spans x -155..155; centres at -155 + 5 + 31 + k * 72.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(digits[k]->LocalPosition().x, -119 + 72 * k, 1e-3);
        EXPECT_EQ(digits[k]->LocalPosition().y, 30); // the cross axis is left to animations
    }
    digits[0]->SetActive(false);
    Frame();
    // An inactive child gives up its slot, so the second digit moves from -47 to -119 and the row
    // closes up.
    EXPECT_NEAR(digits[1]->LocalPosition().x, -119, 1e-3);
}

} // namespace
} // namespace Quorlin::Platform::Testing
