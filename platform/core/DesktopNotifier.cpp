/*
 * Holds one process-wide notifier behind a mutex and passes notifications to it, dropping them
 * while none is installed. The recording notifier keeps each notification with its action, so a
 * click can be played later.
 */
#include "platform/core/DesktopNotifier.h"

#include "platform/core/Log.h"

namespace Quorlin::Platform {
namespace {

struct Installed {
    std::mutex mutex;
    std::shared_ptr<DesktopNotifier> notifier;
};

Installed& I() {
    static Installed i;
    return i;
}

} // namespace

void DesktopNotifier::Install(std::shared_ptr<DesktopNotifier> notifier) {
    std::lock_guard lock(I().mutex);
    I().notifier = std::move(notifier);
}

std::shared_ptr<DesktopNotifier> DesktopNotifier::Current() {
    std::lock_guard lock(I().mutex);
    return I().notifier;
}

void DesktopNotifier::Notify(DesktopNotification notification) {
    // Current() returns its own reference and has released the lock by now, so a concurrent
    // Install cannot destroy the notifier during Show.
    if (auto notifier = Current()) notifier->Show(std::move(notification));
}

void RecordingDesktopNotifier::Show(DesktopNotification notification) {
    Log::Tagged("DesktopNotifier", "notification: " + notification.title + " | " + notification.body);
    std::lock_guard lock(_mutex);
    _shown.push_back(std::move(notification));
}

std::vector<RecordingDesktopNotifier::Shown> RecordingDesktopNotifier::Notifications() const {
    std::lock_guard lock(_mutex);
    std::vector<Shown> out;
    for (const auto& n : _shown)
        out.push_back({n.title, n.body});
    return out;
}

bool RecordingDesktopNotifier::Activate(size_t index) {
    std::function<void()> action;
    {
        std::lock_guard lock(_mutex);
        if (index >= _shown.size()) return false;
        // Copied so that it runs after the lock is released; an action that shows another
        // notification would otherwise block on _mutex.
        action = _shown[index].onActivated;
    }
    if (action) action();
    return true;
}

} // namespace Quorlin::Platform
