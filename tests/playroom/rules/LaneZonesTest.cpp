#include "playroom/rules/LaneZones.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace Korvo::Game;

namespace {
constexpr float W = 1080.0f;
const std::optional<GameDetailKeyType> kNone = std::nullopt;
} // namespace

TEST(LaneZones, PointsOnA1080WideScreenFallInTheExpectedLane) {
    const LaneZones::Zone first = LaneZones::PointsForKeyType(GameDetailKeyType::First, W);
    const float bottom = first[0].y;
    const float top = first[1].y;
    const float leftDivBottom = 0.20797f * W, leftDivTop = 0.3147f * W;
    struct Row {
        Vector2f p;
        std::optional<GameDetailKeyType> lane;
    };
    const Row rows[] = {
        {{540, 500}, GameDetailKeyType::Second}, // on the centre divider: the lower lane wins
        {{540, 100}, kNone},                     // below the band
        {{100, 900}, GameDetailKeyType::First},
        {{1079, 900}, GameDetailKeyType::Forth},
        {{700, 400}, GameDetailKeyType::Third},
        {{0, top}, GameDetailKeyType::First}, // top-left corner
        {{0, 0.8939f * W}, GameDetailKeyType::First},
        {{0, bottom}, GameDetailKeyType::First},             // bottom-left corner
        {{W, top}, GameDetailKeyType::Forth},                // top-right corner
        {{W, bottom}, GameDetailKeyType::Forth},             // bottom-right corner
        {{leftDivBottom, bottom}, GameDetailKeyType::First}, // shared bottom vertex
        {{leftDivTop, top}, GameDetailKeyType::First},       // shared top vertex
        {{540, top}, GameDetailKeyType::Second},
        {{540, bottom}, GameDetailKeyType::Second},
        {{540, top + 1}, kNone}, // above the band
        {{540, bottom - 1}, kNone},
        {{-1, 500}, kNone}, // off the screen's sides
        {{W + 1, 500}, kNone},
        {{300, top + 0.5f}, kNone},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << "(" << r.p.x << ", " << r.p.y << ")");
        EXPECT_EQ(LaneZones::JudgeGameDetailKeyType(r.p, W), r.lane);
    }
}

TEST(LaneZones, DividersLeanInwardAndBelongToBothNeighbours) {
    // Midway up the band the left divider is halfway between its bottom and top x.
    const LaneZones::Zone first = LaneZones::PointsForKeyType(GameDetailKeyType::First, W);
    const LaneZones::Zone second = LaneZones::PointsForKeyType(GameDetailKeyType::Second, W);
    const float midY = (first[0].y + first[1].y) * 0.5f;
    const float divX = (first[3].x + first[2].x) * 0.5f;
    // Just left of the slanted divider is the first lane only, just right the second only.
    EXPECT_TRUE(LaneZones::IsPointInPolygon({divX - 2, midY}, first));
    EXPECT_FALSE(LaneZones::IsPointInPolygon({divX - 2, midY}, second));
    EXPECT_FALSE(LaneZones::IsPointInPolygon({divX + 2, midY}, first));
    EXPECT_TRUE(LaneZones::IsPointInPolygon({divX + 2, midY}, second));
    // At the bottom the divider sits at 0.20797 W: a point a little right of it but left of the
    // top divider x is in the second lane near the bottom and in the first lane near the top.
    EXPECT_EQ(LaneZones::JudgeGameDetailKeyType({240, first[0].y + 5}, W), GameDetailKeyType::Second);
    EXPECT_EQ(LaneZones::JudgeGameDetailKeyType({240, first[1].y - 5}, W), GameDetailKeyType::First);
    // The two vertical centre edges are shared as well.
    const LaneZones::Zone third = LaneZones::PointsForKeyType(GameDetailKeyType::Third, W);
    EXPECT_TRUE(LaneZones::IsPointInPolygon({540, 500}, second));
    EXPECT_TRUE(LaneZones::IsPointInPolygon({540, 500}, third));
}

TEST(LaneZones, ZonesScaleWithWidthAndUnknownLanesAreTheFourth) {
    const LaneZones::Zone forth = LaneZones::PointsForKeyType(GameDetailKeyType::Forth, W);
    const LaneZones::Zone odd = LaneZones::PointsForKeyType(static_cast<GameDetailKeyType>(9), W);
    EXPECT_EQ(forth, odd);
    EXPECT_FLOAT_EQ(forth[0].y, 156.492f);
    EXPECT_FLOAT_EQ(forth[2].y, 965.412f);
    // Half the width: every point of a lane moves to half its coordinates.
    EXPECT_EQ(LaneZones::JudgeGameDetailKeyType({50, 450}, W / 2), GameDetailKeyType::First);
    EXPECT_EQ(LaneZones::JudgeGameDetailKeyType({539, 450}, W / 2), GameDetailKeyType::Forth);
    EXPECT_EQ(LaneZones::JudgeGameDetailKeyType({541, 450}, W / 2), kNone); // past the right edge
}

TEST(LaneZones, PolygonTestHandlesEdgesVerticesAndDegenerateInput) {
    // A concave outline (an arrow pointing up) exercises the vertex rules of the upward ray.
    const std::vector<Vector2f> arrow = {{0, 0}, {0, 10}, {5, 15}, {10, 10}, {10, 0}, {5, 5}};
    struct Row {
        Vector2f p;
        bool inside;
    };
    const Row rows[] = {
        {{5, 10}, true},                        // ray through the apex vertex (5, 15)
        {{5, 2}, false},                        // in the notch below the inner vertex (5, 5): ray passes through it
        {{5, 5}, true},                         // the inner vertex itself
        {{2, 3}, true},        {{8, 12}, true}, // near the slanted top-right edge
        {{2.5f, 12.5f}, true},                  // exactly on a slanted edge
        {{0, 5}, true},                         // on a vertical edge
        {{10, 5}, true},       {{11, 5}, false}, {{5, 16}, false}, {{-1, 0}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(::testing::Message() << "(" << r.p.x << ", " << r.p.y << ")");
        EXPECT_EQ(LaneZones::IsPointInPolygon(r.p, arrow), r.inside);
    }
    EXPECT_FALSE(LaneZones::IsPointInPolygon({0, 0}, std::span<const Vector2f>{}));
}

TEST(LaneZones, EachKeyCentreLiesInsideItsOwnLane) {
    for (const float width : {1080.0f, 540.0f}) {
        const auto centres = LaneZones::KeyCentres(width);
        for (int i = 0; i < 4; ++i) {
            const auto lane = LaneZones::JudgeGameDetailKeyType(centres[static_cast<size_t>(i)], width);
            ASSERT_TRUE(lane.has_value()) << "lane " << i << " at width " << width;
            EXPECT_EQ(static_cast<int>(*lane), i) << "width " << width;
        }
    }
    // Lanes are mirror images: the centres are too.
    const auto c = LaneZones::KeyCentres(W);
    EXPECT_NEAR(c[0].x + c[3].x, W, 0.01f);
    EXPECT_NEAR(c[1].x + c[2].x, W, 0.01f);
    EXPECT_FLOAT_EQ(c[0].y, c[2].y);
}
