/*
 * Keeps one table of hooks, made on first use and replaced whole by Install and Reset.
 */
#include "services/ServiceHooks.h"

namespace Korvo::Utility {

ServiceHooks& ServiceHooks::Current() {
    static ServiceHooks hooks;
    return hooks;
}

void ServiceHooks::Install(ServiceHooks hooks) {
    Current() = std::move(hooks);
}

void ServiceHooks::Reset() {
    Current() = ServiceHooks{};
}

} // namespace Korvo::Utility
