#pragma once
// Notifications on the desktop: a title, a body and what a click on it does. One notifier is
// installed for the process (the window's is the session's notification service, a headless
// run's a recorder); with none installed a notification is dropped. Game-free: the caller
// decides what the click means.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Quorlin::Platform {

struct DesktopNotification {
    std::string title;
    std::string body;
    // Run on the main thread when the player clicks the notification (may be empty).
    std::function<void()> onActivated;
};

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // Hands the notification on and returns at once; a notifier that cannot show it says so in
    // the log (once) and drops it.
    virtual void Show(DesktopNotification notification) = 0;

    static void Install(std::shared_ptr<DesktopNotifier> notifier);
    static std::shared_ptr<DesktopNotifier> Current();
    // Through the installed notifier; nothing when none is.
    static void Notify(DesktopNotification notification);
};

// Keeps what it was asked to show (headless runs and tests), and can play the player's click.
class RecordingDesktopNotifier : public DesktopNotifier {
public:
    struct Shown {
        std::string title;
        std::string body;
    };
    void Show(DesktopNotification notification) override;
    std::vector<Shown> Notifications() const;
    // Clicks notification `index` (on the calling thread); false when there is none.
    bool Activate(size_t index);

private:
    mutable std::mutex _mutex;
    std::vector<DesktopNotification> _shown;
};

} // namespace Quorlin::Platform
