/*
 * Tests the press history on its own first, then the bar that draws it. The track keeps timed
 * presses newest first and turns offset and age into a position and an opacity. The bar has one
 * tick image per slot, and Refresh lays them out for a given time, so presses are added before
 * Refresh and the images are read after it.
 */
#include "playroom/view/hud/HitErrorBar.h"

#include "tests/playroom/view/HudTestSupport.h"

namespace Korvo::Game::PlayRoom::Testing {
namespace {

using namespace Quorlin::Platform;
using G = InnerHitResult;

TEST(HitErrorTrack, KeepsTheLastTwentyTimedPressesNewestFirst) {
    HitErrorTrack track;
    track.Add(10, G::Miss, 0);
    track.Add(10, G::None, 0);
    EXPECT_EQ(track.Count(), 0u); // a miss has no offset to show
    // Offsets run from 0 to 24, so index 0 holds 24 and index 19 holds 24 - 19 = 5.
    for (int i = 0; i < 25; ++i)
        track.Add(static_cast<float>(i), G::Perfect, static_cast<float>(i * 100));
    ASSERT_EQ(track.Count(), HitErrorTrack::kCapacity);
    EXPECT_EQ(track.At(0).offsetMs, 24.0f);
    EXPECT_EQ(track.At(19).offsetMs, 5.0f); // presses 0..4 have gone
    track.Clear();
    EXPECT_EQ(track.Count(), 0u);
}

TEST(HitErrorTrack, PositionsAndFades) {
    struct Case {
        float offset;
        float position;
    };
    // The position is the offset divided by 230 and clamped to -1..1: -115 gives -0.5, while 400
    // and -999 stop at the ends.
    for (const Case c : {Case{0, 0}, Case{-115, -0.5f}, Case{230, 1}, Case{400, 1}, Case{-999, -1}})
        EXPECT_FLOAT_EQ(HitErrorTrack::Position(c.offset), c.position) << c.offset;
    // The fade is linear over 4000 ms from the press at 1000: at 3000 half is left, and from 5000
    // on nothing. A time before the press, such as 500, still gives full opacity.
    const HitErrorTick tick{0, G::Great, 1000};
    EXPECT_FLOAT_EQ(HitErrorTrack::Opacity(tick, 1000), 1.0f);
    EXPECT_FLOAT_EQ(HitErrorTrack::Opacity(tick, 3000), 0.5f);
    EXPECT_FLOAT_EQ(HitErrorTrack::Opacity(tick, 5000), 0.0f);
    EXPECT_FLOAT_EQ(HitErrorTrack::Opacity(tick, 9000), 0.0f);
    EXPECT_FLOAT_EQ(HitErrorTrack::Opacity(tick, 500), 1.0f);
}

class HitErrorBarTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        bar = Node::Create("HitErrorBar")->AddComponent<HitErrorBar>();
        // One frame runs before the tests look up the bar's child nodes and ticks.
        Frame();
    }
    HitErrorBar* bar = nullptr;
};

TEST_F(HitErrorBarTest, DrawsATickPerPressAtItsOffsetInItsGradesColour) {
    ASSERT_NE(bar->GetNode()->Find("Centre"), nullptr);
    ASSERT_NE(bar->TickFor(0), nullptr);
    // An empty bar shows only its track and centre line.
    bar->Refresh(0);
    for (size_t i = 0; i < HitErrorTrack::kCapacity; ++i)
        EXPECT_EQ(bar->TickFor(i)->Alpha(), 0.0f);

    bar->AddPress(-46, G::Perfect, 1000);
    bar->AddPress(115, G::Great, 2000);
    bar->AddPress(200, G::Good, 3000);
    bar->Refresh(3000);
    const float half = HitErrorBar::kWidth / 2;
    struct Want {
        float x;
        G grade;
        float alpha;
    };
    // Rows are in tick order, newest press first, so the press at 3000 leads. At that time the
    // ages are 0, 1000 and 2000 ms, which gives 1, 0.75 and 0.5; 115 of 230 lands halfway along
    // the right side.
    const Want want[] = {
        {200 / 230.0f * half, G::Good, 1.0f}, {half / 2, G::Great, 0.75f}, {-46 / 230.0f * half, G::Perfect, 0.5f}};
    for (size_t i = 0; i < 3; ++i) {
        const Image* tick = bar->TickFor(i);
        EXPECT_NEAR(tick->GetNode()->LocalPosition().x, want[i].x, 1e-3) << i;
        Color c = HitErrorBar::GradeColor(want[i].grade);
        // The fade replaces the alpha of the grade's colour.
        c.a = want[i].alpha;
        EXPECT_EQ(tick->GetColor(), c) << i;
    }
    // Three presses fill three slots, so the fourth stays transparent.
    EXPECT_EQ(bar->TickFor(3)->Alpha(), 0.0f);
    // The newest tick draws over the older ones.
    EXPECT_GT(bar->TickFor(0)->GetNode()->SiblingIndex(), bar->TickFor(1)->GetNode()->SiblingIndex());
    // Long after, every tick has faded.
    bar->Refresh(3000 + HitErrorTrack::kFadeMs);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(bar->TickFor(i)->Alpha(), 0.0f);
}

} // namespace
} // namespace Korvo::Game::PlayRoom::Testing
