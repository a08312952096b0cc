/*
 * Plays the animator of a prefab on the virtual frame clock and checks which state it is in and
 * what its clip writes to the node. Triggers switch state at once, while clip values advance as
 * frames run. A second test feeds broken controller descriptions to the parser.
 */
#include "platform/engine/Animator.h"

#include "platform/engine/Layout.h"
#include "tests/platform/engine/EngineTestSupport.h"

namespace Quorlin::Platform::Testing {
namespace {

class AnimatorTest : public EngineTest {};

TEST_F(AnimatorTest, TriggersDriveClipsOnTheFrameClock) {
    Node* cell = Instantiate("Prefabs/Cell");
    ASSERT_NE(cell, nullptr);
    Node* effect = cell->Find("Effect");
    effect->SetActive(true);
    auto* anim = effect->GetComponent<Animator>();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(anim->CurrentState(), "Idle");

    RunUntil(1.0);
    anim->SetTrigger("Play");
    EXPECT_EQ(anim->CurrentState(), "Hit");
    EXPECT_EQ(effect->LocalScale(), (Vec3{1, 1, 1})); // first keys at once
    // A quarter second after the trigger at 1.0, the scale is halfway from 1 to its final 2.
    RunUntil(1.25);
    EXPECT_NEAR(effect->LocalScale().x, 1.5f, 1e-3);
    EXPECT_NEAR(effect->LocalPosition().y, 10, 1e-3);
    RunUntil(1.6);
    EXPECT_EQ(anim->CurrentState(), "Idle"); // clip over: hands over to next
    EXPECT_NEAR(effect->LocalScale().x, 2.0f, 1e-5);

    // Both triggers fire without a frame between them, so Stop must act on the state Play has just
    // entered.
    anim->SetTrigger("Play");
    anim->SetTrigger("Stop");
    EXPECT_EQ(anim->CurrentState(), "Idle");
    anim->SetTrigger("NoSuchTrigger");
    EXPECT_EQ(anim->CurrentState(), "Idle");
}

TEST(AnimatorControllerTest, MalformedControllersAreRejected) {
    // In order: a transition to an undefined state, an unknown property, a key with a time but no
    // value, and an undefined next state.
    const char* bad[] = {
        R"({"states":[{"name":"A"}],"transitions":[{"trigger":"Play","to":"B"}]})",
        R"({"states":[{"name":"A","clip":{"tracks":[{"property":"colour","keys":[]}]}}]})",
        R"({"states":[{"name":"A","clip":{"tracks":[{"property":"scale","keys":[[0]]}]}}]})",
        R"({"states":[{"name":"A","next":"Z"}]})",
    };
    for (const char* text : bad) {
        EXPECT_THROW(AnimatorController::Parse(nlohmann::json::parse(text)), LayoutError) << text;
    }
}

} // namespace
} // namespace Quorlin::Platform::Testing
