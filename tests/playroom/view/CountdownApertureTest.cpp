/*
 * Checks that the ring drains in step with the countdown while its parent panel is active and is
 * full whenever the panel is hidden. Panel, ring and component are built on plain nodes, and the
 * tests switch the panel and advance the virtual clock. Each test runs one frame with the panel
 * hidden before showing it.
 */
#include "playroom/view/hud/CountdownAperture.h"

#include <cmath>

#include "tests/playroom/view/HudTestSupport.h"

namespace Korvo::Game::PlayRoom::Testing {
namespace {

using namespace Quorlin::Platform;

// The ring hangs directly under the revive panel; the component sits on a node that is always
// active, as in the scene.
class ApertureTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        panel = Node::Create("ReviveCountdownContainer");
        panel->SetActive(false);
        ring = Node::Create("CountdownRing", panel)->AddComponent<Image>();
        ring->SetType(ImageType::Filled);
        // Neither full nor empty, so the 1.0 expected after the first frame can only come from the
        // component.
        ring->SetFillAmount(0.3f);
        aperture = Node::Create("Aperture")->AddComponent<CountdownAperture>();
        aperture->countDownImage = ring;
    }
    Node* panel = nullptr;
    Image* ring = nullptr;
    CountdownAperture* aperture = nullptr;
};

TEST_F(ApertureTest, DrainsOverTheCountdownWhileThePanelIsShown) {
    Frame();
    EXPECT_FLOAT_EQ(ring->FillAmount(), 1.0f); // full from the start
    panel->SetActive(true);
    const double t0 = Now();
    // The default countdown lasts 10 seconds: 5 seconds leave half, 10 leave nothing, and 11 must
    // not go below zero.
    RunUntil(t0 + 5.0);
    EXPECT_NEAR(ring->FillAmount(), 0.5f, 0.01f);
    RunUntil(t0 + 10.0);
    EXPECT_NEAR(ring->FillAmount(), 0.0f, 0.01f);
    RunUntil(t0 + 11.0);
    EXPECT_FLOAT_EQ(ring->FillAmount(), 0.0f);
}

TEST_F(ApertureTest, RefillsAsSoonAsThePanelIsHidden) {
    Frame();
    panel->SetActive(true);
    RunUntil(Now() + 3.0);
    // After 3 of 10 seconds about 0.7 is left.
    EXPECT_LT(ring->FillAmount(), 0.8f);
    panel->SetActive(false);
    Frame();
    EXPECT_FLOAT_EQ(ring->FillAmount(), 1.0f);
    // Hidden, it stays full.
    RunUntil(Now() + 2.0);
    EXPECT_FLOAT_EQ(ring->FillAmount(), 1.0f);
}

TEST_F(ApertureTest, AShorterCountdownDrainsFasterAndZeroEmptiesAtOnce) {
    aperture->countDownTime = 2.0f;
    Frame();
    panel->SetActive(true);
    const double t0 = Now();
    RunUntil(t0 + 1.0);
    EXPECT_NEAR(ring->FillAmount(), 0.5f, 0.01f);

    // A zero length must give an empty ring, not the NaN or infinity of a division by zero.
    aperture->countDownTime = 0.0f;
    Frame();
    EXPECT_FLOAT_EQ(ring->FillAmount(), 0.0f);
    EXPECT_FALSE(std::isnan(ring->FillAmount()));
}

} // namespace
} // namespace Korvo::Game::PlayRoom::Testing
