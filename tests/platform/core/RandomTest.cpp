/*
 * Checks that a seed fixes the whole sequence and that ranged draws keep to their bounds, for ints
 * and floats alike.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <set>

using namespace Quorlin::Platform;

TEST(Random, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const int x = a.Range(0, 1000);
        EXPECT_EQ(x, b.Range(0, 1000));
        // Single draws from two seeds may coincide, so one difference in 100 is enough.
        differs |= x != c.Range(0, 1000);
    }
    EXPECT_TRUE(differs);
    a.Seed(7);
    b.Seed(7);
    EXPECT_EQ(a.Value(), b.Value());
}

TEST(Random, RangesStayInsideTheirBounds) {
    Random r(1);
    std::set<int> ints;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3) << "the upper bound of the int range is excluded";
        ints.insert(v);
        const float f = r.Range(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
        const float u = r.Value();
        ASSERT_GE(u, 0.0f);
        ASSERT_LE(u, 1.0f);
    }
    // After 2000 draws over five values a gap is practically impossible, so this shows both -2 and
    // 2 can come up.
    EXPECT_EQ(ints, (std::set<int>{-2, -1, 0, 1, 2}));
    EXPECT_EQ(r.Range(5, 5), 5);
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(r.Range(5, 1), 5);
    // The span is 2^32 - 1, which does not fit in an int.
    const int wide = r.Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}
