/*
 * Checks how PlayRoomTime turns a progress from 0 to 1 into line scales, circle fills and lit
 * stars. The fixture wires nodes in an empty state into the component and runs one frame, so what
 * a test reads later comes from its own RefreshProgress calls. Those calls build on each other,
 * because the component keeps the largest progress it has been given.
 */
#include "playroom/view/hud/PlayRoomTime.h"

#include <cmath>
#include <limits>

#include "tests/playroom/view/HudTestSupport.h"

namespace Korvo::Game::PlayRoom::Testing {
namespace {

using namespace Quorlin::Platform;

class TimeTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        Node* root = Node::Create("Time");
        time = root->AddComponent<PlayRoomTime>();
        auto make = [&](const char* name) { return Node::Create(name, root); };
        time->firstStar = star[0] = make("FirstStar");
        time->secondStar = star[1] = make("SecondStar");
        time->thirdStar = star[2] = make("ThirdStar");
        for (Node* s : star) s->SetActive(false);
        time->firstLine = line[0] = make("FirstLine");
        time->secondLine = line[1] = make("SecondLine");
        time->thirdLine = line[2] = make("ThirdLine");
        // Lines grow along x only, so an empty line has x scale 0 while y and z stay at 1.
        for (Node* l : line) l->SetLocalScale({0, 1, 1});
        time->rightCircle = right = make("RightCircle")->AddComponent<Image>();
        time->leftCircle = left = make("LeftCircle")->AddComponent<Image>();
        right->SetFillAmount(0);
        left->SetFillAmount(0);
        Frame(); // Start: progress 0 changes nothing
    }

    struct Shown {
        // The x scales of the three lines, then the fill amounts of the two circles, where a
        // finished half circle is 0.5 and not 1.
        float first, second, third, right, left;
        bool stars[3];
    };
    void ExpectShown(const Shown& e, const std::string& what) const {
        EXPECT_NEAR(line[0]->LocalScale().x, e.first, 1e-4) << what;
        EXPECT_NEAR(line[1]->LocalScale().x, e.second, 1e-4) << what;
        EXPECT_NEAR(line[2]->LocalScale().x, e.third, 1e-4) << what;
        EXPECT_NEAR(right->FillAmount(), e.right, 1e-4) << what;
        EXPECT_NEAR(left->FillAmount(), e.left, 1e-4) << what;
        for (int i = 0; i < 3; ++i) EXPECT_EQ(star[i]->ActiveSelf(), e.stars[i]) << what << " star " << i;
    }

    PlayRoomTime* time = nullptr;
    Node* star[3]{};
    Node* line[3]{};
    Image* right = nullptr;
    Image* left = nullptr;
};

TEST_F(TimeTest, TrackFillsSegmentBySegment) {
    struct Case {
        double p;
        Shown shown;
    };
    // One component serves every row, so p must rise from row to row. The first line ends at
    // 0.18827876 and the right half circle at 0.31172124, so p = 0.25 lies midway between them and
    // gives a fill of 0.25, half of 0.5. The last line mirrors the first: (0.9 - 0.81172124) /
    // 0.18827876 = 0.46887.
    const Case cases[] = {
        {0.1, {0.1f / 0.18827876f, 0, 0, 0, 0, {false, false, false}}},
        {0.25, {1, 0, 0, 0.25f, 0, {false, false, false}}}, // right half circle about half drawn
        {0.3117212375666799, {1, 0, 0, 0.5f, 0, {false, false, false}}},
        {0.5, {1, 0.5f, 0, 0.5f, 0, {true, false, false}}},
        {0.75, {1, 1, 0, 0.5f, 0.25f, {true, true, false}}},
        {0.9, {1, 1, 0.46887f, 0.5f, 0.5f, {true, true, false}}},
        {1.0, {1, 1, 1, 0.5f, 0.5f, {true, true, true}}},
    };
    for (const Case& c : cases) {
        time->RefreshProgress(c.p);
        ExpectShown(c.shown, "p=" + std::to_string(c.p));
    }
}

TEST_F(TimeTest, NothingIsDrawnUntilTheFirstPositiveProgress) {
    ExpectShown({0, 0, 0, 0, 0, {false, false, false}}, "start");
    time->RefreshProgress(0.0);
    time->RefreshProgress(-0.3);
    ExpectShown({0, 0, 0, 0, 0, {false, false, false}}, "zero and below");
    EXPECT_EQ(time->Progress(), 0.0);
}

TEST_F(TimeTest, TheTrackNeverRunsBackwards) {
    time->RefreshProgress(0.5);
    time->RefreshProgress(0.25);
    // NaN compares false with every number, so a plain "smaller than before" test would let it
    // through and spoil the stored progress.
    time->RefreshProgress(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(time->Progress(), 0.5);
    ExpectShown({1, 0.5f, 0, 0.5f, 0, {true, false, false}}, "after smaller values");
}

TEST_F(TimeTest, ProgressBeyondTheEndKeepsTheTrackFull) {
    // A single jump from 0 past the end must also fill the earlier segments and light every star.
    time->RefreshProgress(1.7);
    ExpectShown({1, 1, 1, 0.5f, 0.5f, {true, true, true}}, "p=1.7");
}

} // namespace
} // namespace Korvo::Game::PlayRoom::Testing
