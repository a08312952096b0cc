/*
 * Holds the synthesizer's own sine, pitch, rounding and clipping functions against the standard
 * library or known values, and its random generator against a pinned sequence. The maths is mostly
 * compared within tolerances, but the generator must match bit for bit because rendered songs are
 * built from its draws.
 */
#include "tools/synth/SynthMath.h"
#include "tools/synth/SynthRandom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace Quorlin::Synth;

TEST(SynthMathTest, SineMatchesTheLibraryWithinAudioPrecision) {
    // Phase is in turns, so 0.25 is the sine's peak; the uneven step and negative start cover
    // points off the round fractions.
    for (double phase = -2.0; phase <= 2.0; phase += 0.0137) {
        SCOPED_TRACE(phase);
        const double expected = std::sin(2.0 * SynthMath::Pi * phase);
        EXPECT_NEAR(SynthMath::SinTurns(phase), expected, 1e-9);
        EXPECT_NEAR(SynthMath::TableSinTurns(phase), expected, 1e-6);
    }
}

TEST(SynthMathTest, SemitoneRatiosAcrossOctavesBothWays) {
    // -13 is two octaves down plus 11 semitones, where a division that truncates toward zero would
    // pick a different octave.
    const int cases[] = {-37, -25, -13, -12, -1, 0, 1, 7, 11, 12, 13, 24, 30};
    for (const int n : cases) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(SynthMath::SemitoneRatio(n), std::pow(2.0, n / 12.0), 1e-12 * std::pow(2.0, n / 12.0));
    }
    EXPECT_DOUBLE_EQ(SynthMath::MidiToHz(69), 440.0);
    EXPECT_DOUBLE_EQ(SynthMath::MidiToHz(57), 220.0);
}

TEST(SynthMathTest, RoundingIsHalfAwayFromZero) {
    EXPECT_EQ(SynthMath::RoundToInt(2.5), 3);
    EXPECT_EQ(SynthMath::RoundToInt(-2.5), -3);
    EXPECT_EQ(SynthMath::RoundToInt(2.4999), 2);
    EXPECT_EQ(SynthMath::RoundToInt(-0.4), 0);
}

TEST(SynthMathTest, SoftClipIsBoundedAndContinuous) {
    EXPECT_DOUBLE_EQ(SynthMath::SoftClip(0.0), 0.0);
    EXPECT_NEAR(SynthMath::SoftClip(3.0 - 1e-9), 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(SynthMath::SoftClip(10.0), 1.0);
    EXPECT_DOUBLE_EQ(SynthMath::SoftClip(-10.0), -1.0);
    // Starting at the lower bound makes the first comparison check that bound too.
    double previous = -1.0;
    for (double x = -3.0; x <= 3.0; x += 0.01) {
        const double y = SynthMath::SoftClip(x);
        EXPECT_GE(y, previous);
        previous = y;
    }
}

TEST(SynthRandomTest, FixedSequenceForAFixedSeed) {
    // Pinned values: the rendered songs depend on them, so a change here changes every song.
    SynthRandom r(42);
    EXPECT_EQ(r.NextU64(), 0x14773e70521b099bULL);
    EXPECT_EQ(r.NextU64(), 0xa46a9a87253a0c8bULL);
    EXPECT_NE(SynthRandom(43).NextU64(), 0x14773e70521b099bULL);
}

TEST(SynthRandomTest, RangeIsInclusiveAndStaysInBounds) {
    SynthRandom r(7);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LE(v, 3);
        seen.insert(v);
        const double u = r.Unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
    EXPECT_EQ(seen.size(), 6u);
    EXPECT_EQ(r.Range(5, 5), 5);
    // With the bounds reversed, the first argument comes back.
    EXPECT_EQ(r.Range(5, 1), 5);
    // This span holds 2^32 values, and a 32-bit count of them would wrap to 0.
    EXPECT_GE(r.Range(INT32_MIN, INT32_MAX), INT32_MIN);
}

TEST(SynthRandomTest, ForksRepeatPerSaltAndDifferAcrossSalts) {
    EXPECT_EQ(SynthRandom(3).Fork(5).NextU64(), SynthRandom(3).Fork(5).NextU64());
    EXPECT_NE(SynthRandom(3).Fork(5).NextU64(), SynthRandom(3).Fork(6).NextU64());
    EXPECT_NE(SynthRandom(3).Fork(5).NextU64(), SynthRandom(4).Fork(5).NextU64());
}
