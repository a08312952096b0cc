/*
 * Checks Triangulate by geometry, not by an expected list of triangles, so the tests do not depend
 * on how a polygon is cut up. The area of the returned triangles is compared with the polygon's
 * own, and a point in the notch of a U shape must stay uncovered. Degenerate and self-crossing
 * input is checked for an empty or a valid index list.
 */
#include "platform/backends/sdl/Triangulate.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quorlin::Platform;

namespace {

// Half the absolute cross product, so the winding of the triangle does not matter.
float TriangleArea(Vec2 a, Vec2 b, Vec2 c) { return std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5f; }

float CoveredArea(const std::vector<Vec2>& pts, const std::vector<uint32_t>& idx) {
    float sum = 0;
    // Overlapping triangles count twice, so an equal sum speaks against overlaps as well as gaps.
    // Writing i + 2 on the left keeps an empty list from wrapping below zero.
    for (size_t i = 0; i + 2 < idx.size(); i += 3) sum += TriangleArea(pts[idx[i]], pts[idx[i + 1]], pts[idx[i + 2]]);
    return sum;
}

// A U shape: a fan from its first corner would fill the notch between the arms.
const std::vector<Vec2> kU = {{0, 0}, {300, 0}, {300, 300}, {200, 300}, {200, 100}, {100, 100}, {100, 300}, {0, 300}};

struct ShapeCase {
    const char* name;
    std::vector<Vec2> points;
    float area;
};

TEST(Triangulate, CoversExactlyThePolygonsArea) {
    std::vector<Vec2> uReversed(kU.rbegin(), kU.rend());
    const ShapeCase cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100},
        {"concave U", kU, 300 * 300 - 100 * 200},
        {"U clockwise", uReversed, 300 * 300 - 100 * 200},
        {"repeated and collinear points", {{0, 0}, {5, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}, 100},
        {"hold body trapezoid", {{-40, 0}, {40, 0}, {20, 500}, {-20, 500}}, 60 * 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto idx = Triangulate(c.points);
        ASSERT_EQ(idx.size() % 3, 0u);
        EXPECT_NEAR(CoveredArea(c.points, idx), c.area, 1e-2);
    }
}

TEST(Triangulate, NoTriangleReachesIntoTheNotch) {
    const auto idx = Triangulate(kU);
    const Vec2 notch{150, 200};
    for (size_t i = 0; i < idx.size(); i += 3) {
        const Vec2 a = kU[idx[i]], b = kU[idx[i + 1]], c = kU[idx[i + 2]];
        // A point inside or on a triangle splits it into parts that add up to the whole; outside,
        // they add up to more. For (0, 0), (300, 0), (300, 300) the whole is 45000 and the parts
        // 60000.
        const float whole = TriangleArea(a, b, c);
        const float parts = TriangleArea(notch, b, c) + TriangleArea(a, notch, c) + TriangleArea(a, b, notch);
        EXPECT_GT(parts, whole + 1e-3) << "triangle " << i / 3 << " covers the notch";
    }
}

TEST(Triangulate, DegenerateInputGivesNoTriangles) {
    const std::vector<std::vector<Vec2>> cases = {
        {}, {{1, 1}}, {{0, 0}, {1, 1}}, {{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}},
        {{0, 0}, {NAN, 1}, {1, 1}},
    };
    for (const auto& pts : cases) EXPECT_TRUE(Triangulate(pts).empty()) << pts.size() << " points";
}

TEST(Triangulate, SelfCrossingPolygonStillGivesValidIndices) {
    // The last point is at y = 5, not 10, so the two lobes do not cancel: the signed area is -25,
    // not 0.
    const std::vector<Vec2> bowtie = {{0, 0}, {10, 10}, {10, 0}, {0, 5}};
    const auto idx = Triangulate(bowtie);
    EXPECT_FALSE(idx.empty());
    for (uint32_t i : idx) EXPECT_LT(i, bowtie.size());
}

} // namespace
