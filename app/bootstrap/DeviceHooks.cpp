/*
 * Sets two hooks to captureless lambdas that forward their argument to the platform layer, leaving
 * the other hooks as they were.
 */
#include "app/bootstrap/DeviceHooks.h"

#include "platform/backends/sdl/SdlRumble.h"
#include "platform/core/UrlOpener.h"

namespace Quorlin::App {

void DeviceHooks::Add(Korvo::Utility::ServiceHooks& hooks) {
    hooks.openUrl = [](const std::string& url) { Platform::UrlOpener::Open(url); };
    hooks.vibrate = [](int64_t milliseconds) { Platform::SdlRumble::Vibrate(milliseconds); };
}

} // namespace Quorlin::App
