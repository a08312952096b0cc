#pragma once
// The desktop's push-messaging client: the game server's push queue, read by a long poll
// (GET "/common/push/poll", signed like every request). The token is derived from the device id
// ("desktop-" + id), so it needs no storage of its own and the server can address the device
// as soon as it has reported it. Each poll confirms what the last one delivered ("after"), so
// a push whose answer was lost comes again. After a failure the poll waits (2 s, doubling up
// to 60 s; a device without a reported token waits 10 s). The first poll of a run does not
// park: what was queued while the game was away arrives at once. Later polls are long polls
// (left out of the network's settling, HttpRequest::longPoll); Stop() cancels the one in
// flight. Main thread only.
#include "services/PushMessagingClient.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Korvo::Game {

class ServerPushClient : public PushMessagingClient {
public:
    static constexpr const char* kPollPath = "/common/push/poll";
    // The server parks the poll this long; under the request's 10 s time-out.
    static constexpr int64_t kPollWaitMs = 8000;

    ServerPushClient();
    ~ServerPushClient() override;

    Quorlin::Platform::Task<std::string> RequestToken() override;
    void SetMessageReceived(MessageHandler handler) override;

    // Starts the poll loop (once); Stop() cancels the poll in flight and ends the loop.
    void Start();
    void Stop();
    // Each arriving message is also handed here (the desktop notification).
    void SetNotify(std::function<void(const PushMessage&)> notify);
    // The waits between failed polls (tests record them); default the frame clock.
    using Wait = std::function<Quorlin::Platform::Task<void>(double seconds)>;
    void SetWait(Wait wait);
    int64_t LastId() const;
    // The loop has not ended yet (a poll may be in flight after Stop()).
    bool IsRunning() const;

private:
    struct State;
    static Quorlin::Platform::Task<void> PollLoop(std::shared_ptr<State> state);
    std::shared_ptr<State> _state;
};

} // namespace Korvo::Game
