#pragma once
// The push-messaging client the game registers with: it hands out the device's registration
// token and delivers messages (a string-to-string data map). The desktop's client talks to the
// game server's push queue; tests install a fake. Callbacks arrive on the main thread.
#include "platform/core/Task.h"

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace Korvo::Game {

struct PushMessage {
    std::map<std::string, std::string> data;
    // Shown in the desktop notification; the game's logic reads only `data`.
    std::string title;
    std::string body;
};

class PushMessagingClient {
public:
    using MessageHandler = std::function<void(const std::optional<PushMessage>& message)>;

    virtual ~PushMessagingClient() = default;
    // The registration token; raises when there is none to be had (yet).
    virtual Quorlin::Platform::Task<std::string> RequestToken() = 0;
    // Replaces the one handler of received messages (empty: none).
    virtual void SetMessageReceived(MessageHandler handler) = 0;
};

} // namespace Korvo::Game
