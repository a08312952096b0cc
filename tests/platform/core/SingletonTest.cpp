/*
 * Checks two singleton bases that make their object on first access, also when threads race for
 * it; the second base adds an Initial hook that runs once. The small classes here count their
 * constructions in file-level atomics. Neither the counters nor the instances are reset, so a test
 * relies on its classes being untouched when it starts and holds only once per process.
 */
#include "platform/core/NormalSingleton.h"
#include "platform/core/Singleton.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Atomic because a constructor may run on whichever thread gets to Instance() first.
std::atomic<int> g_counted{0};
std::atomic<int> g_nested{0};
std::atomic<int> g_flakyAttempts{0};
std::atomic<int> g_normalCtor{0};
std::atomic<int> g_normalInitial{0};
std::atomic<int> g_plainNormal{0};

class Counted : public Quorlin::Platform::Singleton<Counted> {
public:
    Counted() {
        ++g_counted;
        // Widen the window in which a second thread could slip past a broken check.
        for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    }
    // Read back through Instance() to show that callers get a finished object.
    int value = 11;
};

class Inner : public Quorlin::Platform::Singleton<Inner> {
public:
    Inner() { ++g_nested; }
};

// A manager whose constructor reaches another manager: must not deadlock on the shared lock.
class Outer : public Quorlin::Platform::Singleton<Outer> {
public:
    Outer() : inner(&Inner::Instance()) {}
    Inner* inner;
};

// Throws on the first construction only, so the count must end at 2: one failure, one success, and
// no construction for later calls.
class Flaky : public Quorlin::Platform::Singleton<Flaky> {
public:
    Flaky() {
        if (++g_flakyAttempts == 1) throw std::runtime_error("first attempt fails");
    }
};

class Normal : public Quorlin::Platform::NormalSingleton<Normal> {
public:
    Normal() { ++g_normalCtor; }
    // The flag constructed gets its value from a member initializer, so copying true here shows
    // that the members were set up before the hook ran.
    void Initial() override {
        ++g_normalInitial;
        initialSawConstructedObject = constructed;
    }
    bool constructed = true;
    bool initialSawConstructedObject = false;
};

class PlainNormal : public Quorlin::Platform::NormalSingleton<PlainNormal> {
public:
    PlainNormal() { ++g_plainNormal; }
};

} // namespace

TEST(Singleton, CreatedOnceOnFirstAccessEvenUnderRacingThreads) {
    EXPECT_FALSE(Counted::HasInstance());
    EXPECT_EQ(g_counted.load(), 0) << "nothing is made before the first Instance()";
    std::vector<std::thread> threads;
    // Sized before the threads start, and each thread writes its own slot, so the vector needs no
    // lock.
    std::vector<Counted*> seen(8, nullptr);
    // Holds the eight threads in a spin loop so that they reach their first Instance() call close
    // together.
    std::atomic<bool> go{false};
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            seen[i] = &Counted::Instance();
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(g_counted.load(), 1);
    for (auto* p : seen) EXPECT_EQ(p, &Counted::Instance());
    EXPECT_EQ(Counted::Instance().value, 11);
    EXPECT_TRUE(Counted::HasInstance());
}

TEST(Singleton, ConstructorMayUseAnotherSingletonAndAFailedConstructionIsRetried) {
    Outer& outer = Outer::Instance();
    EXPECT_EQ(outer.inner, &Inner::Instance());
    EXPECT_EQ(g_nested.load(), 1);

    // A constructor that throws must leave no instance behind, or the next call would return a
    // broken object instead of building again.
    EXPECT_THROW(Flaky::Instance(), std::runtime_error);
    EXPECT_FALSE(Flaky::HasInstance());
    Flaky& f = Flaky::Instance();
    EXPECT_EQ(&f, &Flaky::Instance());
    EXPECT_EQ(g_flakyAttempts.load(), 2);
}

TEST(NormalSingleton, MadeOnFirstUseWithInitialCalledOnceOnTheFinishedObject) {
    EXPECT_EQ(g_normalCtor.load(), 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) threads.emplace_back([] { (void)Normal::Instance(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(&Normal::Instance(), &Normal::Instance());
    EXPECT_EQ(g_normalCtor.load(), 1);
    EXPECT_EQ(g_normalInitial.load(), 1);
    EXPECT_TRUE(Normal::Instance().initialSawConstructedObject);

    // The base Initial() is empty: a class that does not override it just gets its instance.
    EXPECT_EQ(&PlainNormal::Instance(), &PlainNormal::Instance());
    EXPECT_EQ(g_plainNormal.load(), 1);
}
