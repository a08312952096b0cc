/*
 * Pins the timing window and score each grade gets, for taps and holds alike, and checks that a
 * lane value outside the enum takes the fourth lane's positions.
 */
#include "playroom/rules/GameDetailConstant.h"

#include <gtest/gtest.h>

using namespace Korvo::Game;

TEST(GameDetailConstant, WindowsAndScoresPerGrade) {
    struct Row {
        InnerHitResult grade;
        int32_t window;
        int32_t score;
    };
    // Windows do not simply widen as grades get worse: Miss and None use 167, less than Good's
    // 230, and both score 0.
    const Row rows[] = {
        {InnerHitResult::Perfect, 70, 3}, {InnerHitResult::Great, 100, 2}, {InnerHitResult::Good, 230, 1},
        {InnerHitResult::Miss, 167, 0},   {InnerHitResult::None, 167, 0},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(GameDetailConstant::HitAfterDelta(r.grade), r.window);
        EXPECT_EQ(GameDetailConstant::HoldAfterDelta(r.grade), r.window);
        EXPECT_EQ(GameDetailConstant::HitScore(r.grade), r.score);
    }
    static_assert(GameDetailConstant::HoldRecycleDeltaTime == GameDetailConstant::HitRecycleDeltaTime);
}

TEST(GameDetailConstant, OutOfRangeLaneIsTheFourth) {
    auto odd = static_cast<GameDetailKeyType>(7);
    EXPECT_EQ(GameDetailConstant::CellStartPosition(odd), GameDetailConstant::CellStartPosition(GameDetailKeyType::Forth));
    EXPECT_EQ(GameDetailConstant::CellEndPosition(odd).x, 448.28f);
}
