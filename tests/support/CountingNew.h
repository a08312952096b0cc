#pragma once
// Replaces the global operator new of a whole program to count heap allocations. Include it in
// exactly ONE source file of a program (a test or a benchmark that measures allocations); the
// program needs -Wno-mismatched-new-delete, since g++ flags the free() in operator delete.
#include <atomic>
#include <cstdlib>
#include <new>

namespace QuorlinTest {
inline std::atomic<long> g_allocations{0};
// Allocations since the program started.
inline long Allocations() {
    return g_allocations.load(std::memory_order_relaxed);
}
} // namespace QuorlinTest

void* operator new(std::size_t n) {
    QuorlinTest::g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
// The standard library's temporary buffers come through the nothrow forms.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    QuorlinTest::g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
