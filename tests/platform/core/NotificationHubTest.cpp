/*
 * Checks how the hub delivers posts while handlers change the observer list, and how arguments are
 * read by index and type. The first test's handlers share the hub, the call log and an observer id
 * by reference, so each one can affect what runs next.
 */
#include "platform/core/NotificationHub.h"

#include <gtest/gtest.h>

using namespace Quorlin::Platform;

TEST(NotificationHub, DeliversArgumentsInAddOrderAndHonoursRemovalDuringPost) {
    NotificationHub hub;
    std::vector<std::string> calls;
    int owner1 = 0, owner2 = 0;
    // Declared ahead of the first handler, which captures it by reference; the real id arrives
    // before Post runs.
    NotificationHub::ObserverId second = 0;
    hub.AddObserver("Lane", &owner1, [&](const NotificationArgs& a) {
        calls.push_back("a" + std::to_string(a.IntAt(0)));
        hub.RemoveObserver(second);  // removed before its turn: must not run
        // Added during the post, so it has to wait for a later one: the log holds only a2.
        hub.AddObserver("Lane", &owner1, [&](const NotificationArgs&) { calls.push_back("late"); });
    });
    second = hub.AddObserver("Lane", &owner2, [&](const NotificationArgs&) { calls.push_back("b"); });
    hub.Post("Lane", {int64_t{2}});
    EXPECT_EQ(calls, (std::vector<std::string>{"a2"}));
    calls.clear();
    // Takes away the handler added during the post as well, since both have this owner and name.
    hub.RemoveObserver(&owner1, "Lane");
    hub.Post("Lane", {int64_t{3}});
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(hub.ObserverCount("Lane"), 0u);
}

TEST(NotificationHub, TypedAccessFallsBackOnMissingOrOtherType) {
    NotificationArgs args{int64_t{1}, std::string("x"), 2.5};
    EXPECT_EQ(args.Size(), 3u);
    EXPECT_EQ(args.IntAt(0), 1);
    EXPECT_EQ(args.IntAt(1, -1), -1);
    EXPECT_EQ(args.StringAt(1), "x");
    EXPECT_DOUBLE_EQ(args.DoubleAt(2), 2.5);
    EXPECT_EQ(args.IntAt(7, 9), 9);
    EXPECT_EQ(args.PointerAt(0), nullptr);
}
