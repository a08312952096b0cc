#include "platform/core/Singleton.h"

namespace Korvo::Utility::detail {

std::recursive_mutex& SingletonLock() {
    static std::recursive_mutex lock;
    return lock;
}

} // namespace Korvo::Utility::detail
