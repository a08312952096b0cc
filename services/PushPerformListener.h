#pragma once
// Who acts on an opened push link (the main screen's push handler).
#include <functional>
#include <string>

namespace Korvo::Game {

class IPushPerformListener {
public:
    virtual ~IPushPerformListener() = default;
    virtual void OnReceiveNotificationResponse(const std::string& openURL) = 0;
};

class SimplePushPerformListener : public IPushPerformListener {
public:
    explicit SimplePushPerformListener(std::function<void(const std::string&)> cb = {}) : callback(std::move(cb)) {}
    void OnReceiveNotificationResponse(const std::string& openURL) override {
        if (callback) callback(openURL);
    }
    std::function<void(const std::string&)> callback;
};

} // namespace Korvo::Game
