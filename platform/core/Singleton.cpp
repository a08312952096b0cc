/*
 * Creates the shared singleton lock on first use, so even static initializers can take it.
 */
#include "platform/core/Singleton.h"

namespace Quorlin::Platform::detail {

std::recursive_mutex& SingletonLock() {
    static std::recursive_mutex lock;
    return lock;
}

} // namespace Quorlin::Platform::detail
