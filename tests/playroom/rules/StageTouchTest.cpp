/*
 * Checks how a touch ages and how it is reset. Expiry depends on the state, the optional start
 * time and the time passed in, so each row sets these directly on a new touch and refreshes once.
 */
#include "playroom/rules/StageTouch.h"

#include <gtest/gtest.h>

using namespace Korvo::Game;

TEST(StageTouch, ExpiresOnlyAFreshTouchAfterThreeSeconds) {
    struct Row {
        std::optional<TouchState> state;
        std::optional<double> began;
        double now;
        std::optional<TouchState> after;
    };
    // The limit is inclusive: 4000 - 1000 = 3000 expires, while 2999.9 does not. Without a start
    // time no age can be computed, so the touch stays as it is.
    const Row rows[] = {
        {TouchState::Virgin, 1000.0, 4000.0, TouchState::EndExpired},
        {TouchState::Virgin, 1000.0, 3999.9, TouchState::Virgin},
        {TouchState::Virgin, std::nullopt, 99999.0, TouchState::Virgin},
        {TouchState::Effecting, 0.0, 99999.0, TouchState::Effecting},
        {TouchState::EndEffected, 0.0, 99999.0, TouchState::EndEffected},
        {std::nullopt, 0.0, 99999.0, std::nullopt},
    };
    for (const Row& r : rows) {
        StageTouch t;
        t.TouchState = r.state;
        t.TouchBeganTs = r.began;
        t.RefreshExpireIfNeed(r.now, GameDetailKeyType::Third);
        EXPECT_EQ(t.TouchState, r.after) << r.now;
        if (r.after == TouchState::EndExpired) {
            EXPECT_EQ(t.LatelyKey, GameDetailKeyType::Third);
        }
    }
}

TEST(StageTouch, ResetAndInvalidity) {
    StageTouch t;
    EXPECT_FALSE(t.IsTouchBeganInvalid());
    t.RefreshTouchState(TouchState::BeganInvalid, GameDetailKeyType::Second);
    EXPECT_TRUE(t.IsTouchBeganInvalid());
    t.TouchBeganTs = 5.0;
    // Only a non-null marker for the reset to clear; it points at the touch itself, so it must not
    // be dereferenced as a cell model.
    t.TouchingCellModel = reinterpret_cast<BaseBeatmapCellModel*>(&t);
    t.ResetDetailStatus();
    EXPECT_EQ(t.TouchState, TouchState::Virgin);
    EXPECT_FALSE(t.LatelyKey);
    EXPECT_FALSE(t.TouchBeganTs);
    EXPECT_EQ(t.TouchingCellModel, nullptr);
}
