#pragma once
// Desktop notifications through the session's notification service (libnotify over D-Bus).
// Everything libnotify does runs on one thread of its own with its own GLib main loop, so a
// slow or missing service never holds the game's frame up, and a click (the notification's
// default action) comes back on that loop and is posted to the main thread.
//
// Without a session bus (a console, a CI machine) or a service that answers, it fails soft:
// one log line, and later notifications are dropped without asking again.
#include <memory>

#include "platform/core/DesktopNotifier.h"

namespace Quorlin::Platform {

class LibnotifyNotifier : public DesktopNotifier {
public:
    explicit LibnotifyNotifier(const char* appName);
    ~LibnotifyNotifier() override;
    LibnotifyNotifier(const LibnotifyNotifier&) = delete;
    LibnotifyNotifier& operator=(const LibnotifyNotifier&) = delete;

    void Show(DesktopNotification notification) override;

    // A session bus is there to talk to (its address is set, or the per-user bus socket exists).
    static bool SessionBusAvailable();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

} // namespace Quorlin::Platform
