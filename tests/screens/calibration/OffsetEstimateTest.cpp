/*
 * Checks the arithmetic behind a timing offset in milliseconds: the signed distance of a press
 * from its nearest beat, one estimate made from many such distances with strays rejected, and the
 * reading of an offset typed by hand. The functions get plain values and no clock, so the cases
 * don't depend on each other.
 */
#include "screens/calibration/OffsetEstimate.h"

#include <gtest/gtest.h>

#include <vector>

namespace Korvo::Game::Calibration {
namespace {

TEST(OffsetFromNearestBeat, MeasuresAgainstTheBeatAimedAt) {
    struct Case {
        double press;
        double offset;
    };
    // Beats at 1000, 1500, 2000 ...
    for (const Case c :
         {Case{1037, 37}, Case{1463, -37}, Case{1749, 249}, Case{1751, -249}, Case{900, -100}, Case{9000, 0}}) {
        // Late is positive and early negative. The sign flips at the midpoint 1750: 1749 is 249
        // after 1500, while 1751 is 249 before 2000.
        EXPECT_DOUBLE_EQ(OffsetFromNearestBeat(c.press, 1000, 500), c.offset) << c.press;
    }
}

// A player 37 ms late with a few milliseconds of jitter and some stray presses.
std::vector<double> LatePlayer(std::vector<double> strays) {
    std::vector<double> v;
    // The middle two of the sixteen sorted values are 0 and 1, so the clean run gives 37.5, within
    // the tolerance of 1.
    const double jitter[] = {-4, 3, 0, 5, -2, 1, -5, 2, 4, -3, 0, 1, -1, 2, -2, 3};
    for (double j : jitter)
        v.push_back(37 + j);
    v.insert(v.end(), strays.begin(), strays.end());
    return v;
}

TEST(EstimateOffset, FindsTheSteadyOffsetAndSetsStraysAside) {
    struct Case {
        const char* name;
        std::vector<double> offsets;
        size_t rejected;
    };
    const Case cases[] = {
        {"clean", LatePlayer({}), 0},
        {"strays both ways", LatePlayer({-240, 180, 120, -90}), 4},
        {"a double press and a missed beat", LatePlayer({-249, 249}), 2},
    };
    for (const Case& c : cases) {
        const auto e = EstimateOffset(c.offsets);
        ASSERT_TRUE(e) << c.name;
        EXPECT_NEAR(e->offsetMs, 37, 1) << c.name;
        EXPECT_EQ(e->rejected, c.rejected) << c.name;
        // Each press is counted as either kept or rejected, so the two add up to the input size.
        EXPECT_EQ(e->kept + e->rejected, c.offsets.size()) << c.name;
    }
}

TEST(EstimateOffset, WantsEnoughSteadyPresses) {
    EXPECT_FALSE(EstimateOffset(std::vector<double>{}));
    EXPECT_FALSE(EstimateOffset(std::vector<double>(kMinPresses - 1, 20.0)));
    // Identical presses have no spread: all kept.
    const auto same = EstimateOffset(std::vector<double>(kMinPresses, -12.0));
    ASSERT_TRUE(same);
    EXPECT_EQ(same->offsetMs, -12);
    // Presses all over the place are not aimed at the beat.
    std::vector<double> wild;
    // Even steps give -240 up to -226 and odd ones 239 down to 225. Sixteen presses are enough in
    // number, so it is the spread that refuses them.
    for (int i = 0; i < 16; ++i)
        wild.push_back(i % 2 == 0 ? -240.0 + i : 240.0 - i);
    EXPECT_FALSE(EstimateOffset(wild));
    // Even numbers of kept presses take the mean of the middle two.
    const auto even = EstimateOffset(std::vector<double>{10, 10, 10, 10, 12, 12, 12, 12});
    ASSERT_TRUE(even);
    // The fourth and fifth of the eight are 10 and 12, hence 11.
    EXPECT_EQ(even->offsetMs, 11);
}

TEST(ParseTypedOffset, TakesClampsOrRefuses) {
    struct Case {
        const char* text;
        std::optional<int32_t> value;
        bool clamped;
        bool message;
    };
    // The range is -1000 to 1000 with both ends allowed. A number beyond it, even one too long for
    // 32 bits, is clamped and keeps a value; text that isn't a whole number has none. Both cases
    // carry a message.
    const Case cases[] = {
        {"37", 37, false, false},
        {" -40 ", -40, false, false},
        {"+5", 5, false, false},
        {"25 ms", 25, false, false},
        {"0", 0, false, false},
        {"1000", 1000, false, false},
        {"1001", 1000, true, true},
        {"-5000", -1000, true, true},
        {"99999999999999", 1000, true, true},
        {"", std::nullopt, false, true},
        {"-", std::nullopt, false, true},
        {"2.5", std::nullopt, false, true},
        {"abc", std::nullopt, false, true},
        {"1 2", std::nullopt, false, true},
    };
    for (const Case& c : cases) {
        const TypedOffset r = ParseTypedOffset(c.text);
        EXPECT_EQ(r.valueMs, c.value) << c.text;
        EXPECT_EQ(r.clamped, c.clamped) << c.text;
        EXPECT_EQ(!r.message.empty(), c.message) << c.text;
    }
}

} // namespace
} // namespace Korvo::Game::Calibration
