/*
 * Drives an opacity fader on a canvas group frame by frame: the starting opacity stays until an
 * event sets a target, then eases towards it and lands on it exactly.
 */
#include "screens/UI_FadeInFadeOut.h"

#include <gtest/gtest.h>

#include "ScreensTestSupport.h"
#include "platform/engine/CanvasGroup.h"
#include "platform/engine/Node.h"

namespace Korvo::Game::Testing {
namespace {

class FaderTest : public ScreensTest {};

TEST_F(FaderTest, KeepsTheStartingOpacityThenEasesToEachTargetAndSnaps) {
    P::Node* node = P::Node::Create("Group");
    auto* group = node->AddComponent<P::CanvasGroup>();
    group->SetAlpha(0.4f);
    auto* fader = node->AddComponent<UI_FadeInFadeOut>();
    Frames(3);
    EXPECT_FLOAT_EQ(fader->UI_Alpha, 0.4f);
    EXPECT_FLOAT_EQ(group->Alpha(), 0.4f);

    fader->UI_FadeOut_Event();
    EXPECT_FALSE(group->BlocksRaycasts());
    // From 0.4 this step leads to about 0.367.
    Frame();
    // One step of lerp(a, 0, 5 / 60).
    EXPECT_NEAR(group->Alpha(), 0.4f * (1 - 5.0f / 60.0f), 1e-5);
    float previous = group->Alpha();
    int frames = 1;
    // A plain lerp only draws nearer to zero, so reaching exactly 0 shows the snap; the cap ends
    // the loop if it never comes.
    while (group->Alpha() != 0 && frames < 600) {
        Frame();
        ++frames;
        EXPECT_LT(group->Alpha(), previous);
        previous = group->Alpha();
    }
    EXPECT_EQ(group->Alpha(), 0.0f);
    EXPECT_GT(frames, 10);

    fader->UI_FadeIn_Event();
    EXPECT_TRUE(group->BlocksRaycasts());
    EXPECT_TRUE(_backend->RunUntil([&] { return group->Alpha() == 1.0f; }, 600));
}

} // namespace
} // namespace Korvo::Game::Testing
