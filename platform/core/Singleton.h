#pragma once
// Base of the process-wide managers (PlayRoomCenter, SongsManager, ...):
//
//   class SongsManager : public Quorlin::Platform::Singleton<SongsManager> {
//   public:
//       SongsManager();   // public, or befriend Singleton<SongsManager>
//   };
//
// The instance is made with the parameterless constructor on the first Instance(), checked
// before and after taking one lock that all singletons share, and is never destroyed: other
// statics may still reach a manager while the process exits. The lock is recursive so that a
// manager's constructor may touch another manager; a constructor that throws leaves no instance
// and the next Instance() tries again.
#include <atomic>
#include <memory>
#include <mutex>

namespace Quorlin::Platform {

namespace detail {
std::recursive_mutex& SingletonLock();
} // namespace detail

template <typename T>
class Singleton {
public:
    static T& Instance() {
        T* p = s_instance.load(std::memory_order_acquire);
        if (p == nullptr) {
            std::lock_guard lock(detail::SingletonLock());
            p = s_instance.load(std::memory_order_relaxed);
            if (p == nullptr) {
                p = std::make_unique<T>().release(); // intentionally never freed
                s_instance.store(p, std::memory_order_release);
            }
        }
        return *p;
    }

    // Whether Instance() has made the instance yet (tests, shutdown paths).
    static bool HasInstance() { return s_instance.load(std::memory_order_acquire) != nullptr; }

protected:
    Singleton() = default;
    ~Singleton() = default;

public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline std::atomic<T*> s_instance{nullptr};
};

} // namespace Quorlin::Platform
