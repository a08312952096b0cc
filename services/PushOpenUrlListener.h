#pragma once
// The host side's "a notification re-opened the app with this URL" hook. On a phone the host
// application calls it; on the desktop the notification's click does. One listener at a time.
#include <functional>
#include <memory>
#include <string>

namespace Korvo::Game {

class PushOpenUrlListener {
public:
    std::function<void(const std::string& openURL)> OnOpenURLAction;

    // Called by the host with the URL the notification carried.
    void OnOpenURL(const std::string& openURL) const {
        if (OnOpenURLAction) OnOpenURLAction(openURL);
    }
};

class PushOpenUrlHelper {
public:
    static void SetOpenURLListener(std::shared_ptr<PushOpenUrlListener> listener);
    // What the host calls; nothing happens while no listener is registered.
    static void DeliverOpenURL(const std::string& openURL);
};

} // namespace Korvo::Game
