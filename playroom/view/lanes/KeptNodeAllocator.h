#pragma once
// An allocator for node containers that are filled and emptied again and again (the lanes being
// touched): a freed single node is kept on a per-thread free list and handed out for the next
// insert, so pressing and lifting fingers allocates nothing once the first presses are done.
// Main thread only (like the play room it serves). The kept nodes are returned at exit; a
// container that outlives the list simply frees its nodes.
#include <cstddef>
#include <new>
#include <vector>

namespace Korvo::Game {

template <class T> class KeptNodeAllocator {
public:
    using value_type = T;

    KeptNodeAllocator() = default;
    template <class U> KeptNodeAllocator(const KeptNodeAllocator<U>&) {}

    T* allocate(std::size_t n) {
        if (n == 1 && !s_gone) {
            auto& kept = Kept().nodes;
            if (!kept.empty()) {
                void* p = kept.back();
                kept.pop_back();
                return static_cast<T*>(p);
            }
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) {
        if (n == 1 && !s_gone) {
            auto& kept = Kept().nodes;
            // A handful suffices (four lanes); beyond that give the memory back.
            if (kept.size() < kMaxKept) {
                kept.push_back(p);
                return;
            }
        }
        ::operator delete(p);
    }

    friend bool operator==(const KeptNodeAllocator&, const KeptNodeAllocator&) { return true; }
    friend bool operator!=(const KeptNodeAllocator&, const KeptNodeAllocator&) { return false; }

private:
    static constexpr std::size_t kMaxKept = 16;
    struct Pool {
        Pool() { nodes.reserve(kMaxKept); }
        ~Pool() {
            for (void* p : nodes)
                ::operator delete(p);
        }
        std::vector<void*> nodes;
    };
    static Pool& Kept() {
        static Pool pool;
        return pool;
    }
    // Set once the list is gone at exit; a plain flag, so it can still be read after that.
    static inline bool s_gone = false;
};

} // namespace Korvo::Game
