#include "screens/calibration/CalibrationSession.h"

#include <gtest/gtest.h>

namespace Korvo::Game::Calibration {
namespace {

using S = CalibrationSession;

TEST(CalibrationSession, ARunOfLatePressesGivesTheirOffset) {
    S s;
    s.Start(CalibrationMode::Audio, 1000);
    // Lead-in presses are practice and are not counted.
    EXPECT_FALSE(s.Press(s.BeatMs(1) + 37));
    const double jitter[] = {-3, 2, 0, 4, -1, 1, -4, 3, 0, -2};
    for (int n = S::kLeadInBeats; n < S::kLeadInBeats + S::kCountedBeats; ++n) {
        const auto offset = s.Press(s.BeatMs(n) + 37 + jitter[n % 10]);
        ASSERT_TRUE(offset);
        EXPECT_DOUBLE_EQ(*offset, 37 + jitter[n % 10]);
    }
    // Two strays: a double press and a press far off.
    EXPECT_DOUBLE_EQ(*s.Press(s.BeatMs(9) - 250), -250);
    EXPECT_DOUBLE_EQ(*s.Press(s.BeatMs(12) + 190), 190);
    // A press after the counted beats is not a part of the run.
    EXPECT_FALSE(s.Press(s.BeatMs(S::kLeadInBeats + S::kCountedBeats) + 37));
    const double lastBeat = s.BeatMs(S::kLeadInBeats + S::kCountedBeats - 1);
    EXPECT_FALSE(s.IsOver(lastBeat + S::kBeatMs / 2));
    EXPECT_TRUE(s.IsOver(lastBeat + S::kBeatMs / 2 + 1));
    const auto e = s.Finish();
    ASSERT_TRUE(e);
    EXPECT_NEAR(e->offsetMs, 37, 1);
    EXPECT_EQ(e->rejected, 2u);
    EXPECT_FALSE(s.Running());
    EXPECT_FALSE(s.Press(lastBeat));
}

TEST(CalibrationSession, TooFewPressesGiveNoEstimateAndTheCheckNeverEnds) {
    S s;
    s.Start(CalibrationMode::Visual, 0);
    for (int n = S::kLeadInBeats; n < S::kLeadInBeats + 3; ++n)
        s.Press(s.BeatMs(n));
    EXPECT_FALSE(s.Finish());

    s.Start(CalibrationMode::Check, 0);
    EXPECT_TRUE(s.Offsets().empty());
    EXPECT_DOUBLE_EQ(*s.Press(s.BeatMs(500) - 12), -12);
    EXPECT_TRUE(s.Offsets().empty()); // the check stores nothing
    EXPECT_FALSE(s.IsOver(1e9));
    EXPECT_EQ(s.BeatAt(-1), -1);
    EXPECT_EQ(s.BeatAt(S::kBeatMs * 3 + 1), 3);
    EXPECT_TRUE(S::IsAccent(4));
    EXPECT_FALSE(S::IsAccent(5));
}

} // namespace
} // namespace Korvo::Game::Calibration
