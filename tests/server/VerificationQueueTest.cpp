// The verification queue: at most its capacity waits, a result offered to a full queue stays
// pending and is taken by the sweep once a worker is free, and the first sweep takes what an
// earlier run left pending.
#include "server/verify/VerificationQueue.h"

#include <gtest/gtest.h>

#include <future>
#include <mutex>
#include <set>

namespace Quorlin::Server {
namespace {

// The database's pending results as the queue's sweep sees them, and the verifications run.
struct FakeResults {
    std::mutex mutex;
    std::set<int64_t> pending;
    std::vector<int64_t> verified;

    std::vector<int64_t> Sweep(std::size_t limit, const std::vector<int64_t>& skip) {
        std::lock_guard lock(mutex);
        std::vector<int64_t> out;
        for (int64_t id : pending)
            if (out.size() < limit && std::find(skip.begin(), skip.end(), id) == skip.end()) out.push_back(id);
        return out;
    }
    void Verified(int64_t id) {
        std::lock_guard lock(mutex);
        pending.erase(id);
        verified.push_back(id);
    }
};

TEST(VerificationQueueTest, AResultTurnedAwayByAFullQueueIsVerifiedOnceASlotFrees) {
    FakeResults results;
    results.pending = {1, 2, 3};
    std::promise<void> firstStarted, releaseFirst;
    auto release = releaseFirst.get_future().share();
    VerificationQueue queue(
        1, 1,
        [&](int64_t id, const std::atomic<bool>&) {
            if (id == 1) {
                firstStarted.set_value();
                release.wait();
            }
            results.Verified(id);
            return true;
        },
        [&](std::size_t limit, const std::vector<int64_t>& skip) { return results.Sweep(limit, skip); });
    results.pending = {1};
    queue.Start(); // the first sweep takes 1
    firstStarted.get_future().wait();
    {
        std::lock_guard lock(results.mutex);
        results.pending.insert({2, 3});
    }
    EXPECT_TRUE(queue.Offer(2));
    EXPECT_FALSE(queue.Offer(3)) << "the queue holds one";
    EXPECT_EQ(queue.Waiting(), 1u);
    releaseFirst.set_value();
    queue.WaitIdle();
    EXPECT_EQ(results.verified, (std::vector<int64_t>{1, 2, 3}));
    EXPECT_TRUE(results.pending.empty());
}

TEST(VerificationQueueTest, AResultThisServerCannotVerifyIsNotTakenAgainAndStaysPending) {
    FakeResults results;
    results.pending = {7, 8};
    int attemptsOf7 = 0;
    VerificationQueue queue(
        2, 4,
        [&](int64_t id, const std::atomic<bool>&) {
            if (id == 7) {
                ++attemptsOf7;
                return false; // e.g. the verifier cannot be started
            }
            results.Verified(id);
            return true;
        },
        [&](std::size_t limit, const std::vector<int64_t>& skip) { return results.Sweep(limit, skip); });
    queue.Start();
    queue.WaitIdle();
    EXPECT_EQ(attemptsOf7, 1);
    EXPECT_EQ(results.pending, (std::set<int64_t>{7}));
    EXPECT_EQ(results.verified, (std::vector<int64_t>{8}));
}

} // namespace
} // namespace Quorlin::Server
