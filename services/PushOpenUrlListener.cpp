#include "services/PushOpenUrlListener.h"

namespace Korvo::Game {
namespace {
std::shared_ptr<PushOpenUrlListener>& Current() {
    static std::shared_ptr<PushOpenUrlListener> listener;
    return listener;
}
} // namespace

void PushOpenUrlHelper::SetOpenURLListener(std::shared_ptr<PushOpenUrlListener> listener) {
    Current() = std::move(listener);
}

void PushOpenUrlHelper::DeliverOpenURL(const std::string& openURL) {
    // A copy: the listener may replace itself while it runs.
    const auto listener = Current();
    if (listener) listener->OnOpenURL(openURL);
}

} // namespace Korvo::Game
