#include "playroom/view/lanes/GameUtilities.h"

#include <gtest/gtest.h>

#include <cmath>

#include "playroom/rules/PlayRoomContext.h"
#include "playroom/view/cells/BeatmapCellConstant.h"
#include "playroom/view/cells/BeatmapCellUtility.h"
#include "playroom/view/cells/CellUIConstant.h"

using namespace Korvo::Game;

namespace {

class LaneGeometry : public ::testing::Test {
protected:
    void SetUp() override { context.playingTime = P; }

    static constexpr float P = 10000.0f;
    FixedPlayRoomContext context;
    ScopedPlayRoomContext scope{&context};
};

} // namespace

TEST_F(LaneGeometry, PositionAndScaleAtEntryKeyRowEndAndBelow) {
    struct Row {
        const char* what;
        float timestamp;
        float y;         // expected height (same for every lane)
        float scale;     // expected clamped scale
        bool exactScale; // the clamp constants are returned as they are
    };
    const Row rows[] = {
        {"not entered yet", P + 2000, 530.0f, 0.335f, true},
        // Entering exactly now goes through the formula, so its scale is s(530), not the constant.
        {"entering", P + 1500, 530.0f, 0.334970f, false},
        {"on the key row", P, -382.75f, 0.999783f, false},
        {"at the end position", P - 604.18f, -1100.0f, 1.522209f, false},
        {"below the end", P - 800.0f, -1375.55f, 1.523f, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        for (int lane = 0; lane < 4; ++lane) {
            const Vector2f p = GameUtilities::CalculatePosition(lane, r.timestamp);
            EXPECT_NEAR(p.y, r.y, 0.05f);
            // Every position lies on the lane's centre line, extended below its end.
            const Vector2f onLine = GameUtilities::CalculatePositionWithYPosition(lane, p.y);
            EXPECT_EQ(p.x, onLine.x);
        }
        const float s = GameUtilities::CalculateScale(r.timestamp);
        if (r.exactScale) {
            EXPECT_EQ(s, r.scale);
        } else {
            EXPECT_NEAR(s, r.scale, 1e-5f);
        }
    }
}

TEST_F(LaneGeometry, AnchorsOfTheLanes) {
    for (int lane = 0; lane < 4; ++lane) {
        SCOPED_TRACE(lane);
        const auto l = static_cast<GameDetailKeyType>(lane);
        // Not yet entered: exactly the start position.
        EXPECT_EQ(GameUtilities::CalculatePosition(lane, P + 1600), GameDetailConstant::CellStartPosition(l));
        const Vector2f end = GameUtilities::CalculatePosition(lane, P - 604.18f);
        EXPECT_NEAR(end.x, GameDetailConstant::CellEndPosition(l).x, 0.05f);
        // On the key row the cell is where the lane's key button is, to within a unit.
        const Vector2f key = GameUtilities::CalculatePosition(lane, P);
        EXPECT_NEAR(key.x, CellUIConstant::KeyNodeRealPosition(lane).x, 1.0f);
    }
    EXPECT_NEAR(GameUtilities::CalculatePosition(0, P).x, -301.6f, 0.05f);
    // Single-precision evaluation lands exactly on -382.75 at the timestamp (double precision
    // would give -382.74999); entering exactly now is exactly the start height.
    EXPECT_EQ(GameUtilities::CalculatePosition(0, P).y, -382.75f);
    EXPECT_EQ(GameUtilities::CalculatePosition(2, P + 1500).y, 530.0f);
    EXPECT_EQ(GameUtilities::CalculatePosition(2, P + 1500).x, 38.0f);
    // Once a cell has entered its position follows the playing time; before, it does not move.
    context.playingTime = P + 100;
    EXPECT_LT(GameUtilities::CalculatePosition(1, P).y, -382.75f - 10.0f);
    EXPECT_EQ(GameUtilities::CalculatePosition(1, P + 5000),
              GameDetailConstant::CellStartPosition(GameDetailKeyType::Second));
}

TEST_F(LaneGeometry, LanesMirrorAboutTheCentre) {
    for (float dt = -2500.0f; dt <= 1600.0f; dt += 37.5f) {
        const float ts = P + dt;
        SCOPED_TRACE(dt);
        for (int lane = 0; lane < 2; ++lane) {
            const Vector2f a = GameUtilities::CalculatePosition(lane, ts);
            const Vector2f b = GameUtilities::CalculatePosition(3 - lane, ts);
            EXPECT_EQ(a.x, -b.x);
            EXPECT_EQ(a.y, b.y);
            const auto la = BeatmapCellUtility::CalculateLinePositions(lane, ts);
            const auto lb = BeatmapCellUtility::CalculateLinePositions(3 - lane, ts);
            EXPECT_EQ(la.LeftSide.x, -lb.RightSide.x);
            EXPECT_EQ(la.RightSide.x, -lb.LeftSide.x);
        }
        EXPECT_EQ(CellUIConstant::KeyNodeRealPosition(0).x, -CellUIConstant::KeyNodeRealPosition(3).x);
    }
}

TEST_F(LaneGeometry, LineEdgesFollowTheClampedScale) {
    struct Row {
        float timestamp;
        float scale;
    };
    const Row rows[] = {{P + 3000, 0.335f}, {P, GameUtilities::CalculateScale(P)}, {P - 700, 1.523f}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.timestamp);
        const auto line = BeatmapCellUtility::CalculateLinePositions(2, r.timestamp);
        const Vector2f c = GameUtilities::CalculatePosition(2, r.timestamp);
        EXPECT_EQ(line.LeftSide.y, c.y);
        EXPECT_EQ(line.RightSide.y, c.y);
        EXPECT_NEAR(line.RightSide.x - line.LeftSide.x, r.scale * CellUIConstant::LineNormalWidth, 1e-4f);
        EXPECT_NEAR((line.RightSide.x + line.LeftSide.x) * 0.5f, c.x, 1e-4f);
    }
}

TEST(BeatmapCellConstant, ScaleByHeightIsUnclamped) {
    EXPECT_NEAR(BeatmapCellConstant::CalCulateScaleWithPositionY(530.0f), 0.33497f, 1e-5f);
    EXPECT_NEAR(BeatmapCellConstant::CalCulateScaleWithPositionY(-383.0f), 1.0f, 1e-3f);
    EXPECT_NEAR(BeatmapCellConstant::CalCulateScaleWithPositionY(-1100.0f), 1.522f, 1e-3f);
    EXPECT_GT(BeatmapCellConstant::CalCulateScaleWithPositionY(-1300.0f), BeatmapCellConstant::CellMaxScalePercentage);
}

TEST(GameUtilitiesNoContext, WithoutAHubTheTimeIsZero) {
    ScopedPlayRoomContext none(nullptr);
    // At time 0 a cell at 1500 ms is just entering, one at 0 is on the key row.
    EXPECT_EQ(GameUtilities::CalculatePosition(0, 1500.0f).y, 530.0f);
    EXPECT_NEAR(GameUtilities::CalculatePosition(0, 0.0f).y, -382.75f, 0.01f);
}
