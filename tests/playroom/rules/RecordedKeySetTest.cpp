/*
 * Runs the key set beside a std::set as reference, so every insert must give the same
 * new-or-duplicate answer and the final sizes must agree. The other tests check that the packed
 * keys of taps and holds stay distinct and that malformed written keys find nothing.
 */
#include "playroom/rules/RecordedKeySet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "playroom/rules/GameStageViewModel.h"

namespace Korvo::Game {
namespace {

TEST(RecordedKeySetTest, EveryKeyIsBookedOnceAcrossGrowth) {
    RecordedKeySet set;
    set.Reserve(8);
    std::set<uint64_t> reference;
    // Zero, the largest key, keys that differ only in their high half, and enough to grow
    // several times past the reservation.
    const uint64_t special[] = {0, UINT64_MAX, uint64_t{1} << 32, uint64_t{2} << 32, 1, 2};
    for (uint64_t k : special)
        EXPECT_EQ(set.Insert(k), reference.insert(k).second) << k;
    for (uint64_t i = 0; i < 5000; ++i) {
        // The product fits in 64 bits. For every third i the shift drops its upper half and moves
        // the low 32 bits into the high half, with zeros below. At i = 0 the key is 0, already
        // inserted above, so both sets must report a duplicate.
        const uint64_t k = (i * 2654435761u) << (i % 3 == 0 ? 32 : 0);
        EXPECT_EQ(set.Insert(k), reference.insert(k).second) << k;
    }
    EXPECT_EQ(set.Size(), reference.size());
    for (uint64_t k : reference)
        EXPECT_TRUE(set.Contains(k)) << k;
    EXPECT_FALSE(set.Contains(3));
    set.Clear();
    EXPECT_EQ(set.Size(), 0u);
    EXPECT_FALSE(set.Contains(0));
    // Zero must count as new again once the set is cleared.
    EXPECT_TRUE(set.Insert(0));
}

TEST(RecordedKeySetTest, BookingKeysOfTapsAndHoldsNeverMeetLikeTheirWrittenForms) {
    // Written, these are "7", "7_1", "7_1_miss", "7_2", "-7", "-7_1": all different.
    const uint64_t keys[] = {
        GameStageViewModel::HitKey(7),           GameStageViewModel::HoldKey(7, 1, false),
        GameStageViewModel::HoldKey(7, 1, true), GameStageViewModel::HoldKey(7, 2, false),
        GameStageViewModel::HitKey(-7),          GameStageViewModel::HoldKey(-7, 1, false),
        GameStageViewModel::HitKey(0),           GameStageViewModel::HoldKey(0, 0, false),
    };
    std::set<uint64_t> distinct(std::begin(keys), std::end(keys));
    EXPECT_EQ(distinct.size(), std::size(keys));
}

TEST(RecordedKeySetTest, MalformedWrittenKeysAreNotRecorded) {
    GameStageViewModel vm;
    for (const char* key : {"", "_", "x", "1_", "1_x", "1_2_hit", "1__miss", "-", "99999999999", "1_2_miss_3"})
        EXPECT_FALSE(vm.IsRecorded(key)) << key;
}

} // namespace
} // namespace Korvo::Game
