/*
 * Runs a coroutine that polls the server for queued push messages and passes each new one first to
 * the notifier, then to the handler. The client object and the coroutine share one state block:
 * the setters and Stop() write to it, and the loop reads it as it goes. The coroutine holds its
 * own share of that block, so it can finish after the client is destroyed. Set the callbacks
 * before Start(), because a message that arrives while none is set still counts as delivered.
 */
#include "services/ServerPushClient.h"

#include "platform/core/JsonDepth.h"
#include "platform/core/Log.h"
#include "platform/core/Waits.h"
#include "platform/net/HttpError.h"
#include "services/HttpAwaiter.h"
#include "services/NetworkHelper.h"
#include "services/UDIDManager.h"

#include <algorithm>

namespace Korvo::Game {

using Quorlin::Platform::Log;
using Quorlin::Platform::Task;

struct ServerPushClient::State {
    MessageHandler handler;
    std::function<void(const PushMessage&)> notify;
    Wait wait;
    // Highest id delivered so far, sent as "after". Start() does not reset it, so a second run of
    // the same client goes on where the first ended; a new client begins at 0.
    int64_t lastId = 0;
    bool running = false;
    bool stop = false;
    // The first poll of a run answers at once with what was queued while the game was away.
    bool caughtUp = false;
    Quorlin::Platform::HttpCancellation cancellation;
};

ServerPushClient::ServerPushClient() : _state(std::make_shared<State>()) {}

ServerPushClient::~ServerPushClient() {
    Stop();
}

Task<std::string> ServerPushClient::RequestToken() {
    const std::string udid = UDIDManager::UDID();
    // Throwing here keeps a bare "desktop-" from being handed out as a token.
    if (udid.empty()) throw std::runtime_error("no device id yet, so no push token");
    co_return "desktop-" + udid;
}

void ServerPushClient::SetMessageReceived(MessageHandler handler) {
    _state->handler = std::move(handler);
}

void ServerPushClient::SetNotify(std::function<void(const PushMessage&)> notify) {
    _state->notify = std::move(notify);
}

void ServerPushClient::SetWait(Wait wait) {
    _state->wait = std::move(wait);
}

int64_t ServerPushClient::LastId() const {
    return _state->lastId;
}

// After Stop() this stays true until the loop reaches its next check of the flag; a pause between
// failed polls is not cut short.
bool ServerPushClient::IsRunning() const {
    return _state->running;
}

void ServerPushClient::Start() {
    if (_state->running) return;
    _state->running = true;
    // The flags are reset before the spawn because the loop tests stop before its first poll.
    _state->stop = false;
    _state->caughtUp = false;
    Quorlin::Platform::Spawn(PollLoop(_state));
}

void ServerPushClient::Stop() {
    // Raised before the cancel, so that a loop woken by it finds the flag set and leaves instead
    // of pausing for a retry.
    _state->stop = true;
    // A poll parked on the server ends now instead of at its wait.
    _state->cancellation.Cancel();
}

namespace {

// One message of the answer; nothing when it is not one (outside input: wrong types are skipped).
std::optional<PushMessage> ReadMessage(const nlohmann::json& m) {
    if (!m.is_object()) return std::nullopt;
    PushMessage message;
    if (auto it = m.find("title"); it != m.end() && it->is_string()) message.title = it->get<std::string>();
    if (auto it = m.find("body"); it != m.end() && it->is_string()) message.body = it->get<std::string>();
    if (auto it = m.find("data"); it != m.end() && it->is_object()) {
        // Values that are not strings are dropped one by one; the rest of the message is kept.
        for (const auto& [key, value] : it->items())
            if (value.is_string()) message.data[key] = value.get<std::string>();
    }
    return message;
}

} // namespace

Task<void> ServerPushClient::PollLoop(std::shared_ptr<State> state) {
    double backoff = 0;
    while (!state->stop) {
        double pause = 0;
        try {
            Korvo::Utility::OrderedStringMap extra;
            extra["after"] = std::to_string(state->lastId);
            // Depends on a successful answer, not on the number of tries: if the first poll fails,
            // its retry also asks with wait_ms 0.
            const bool park = state->caughtUp;
            extra["wait_ms"] = std::to_string(park ? kPollWaitMs : 0);
            auto request = Korvo::Utility::NetworkHelper::GetRequest(kPollPath, extra);
            request.maxResponseBytes = 256 * 1024;
            // A token of its own: a finished transfer cancels its token as it goes.
            state->cancellation = Quorlin::Platform::HttpCancellation();
            request.cancellation = state->cancellation;
            // A parked poll is waiting on purpose: nothing that lets the network settle waits for it.
            request.longPoll = park;
            const auto response = co_await AwaitRequest(std::move(request));
            const auto data = Korvo::Utility::NetworkHelper::DataInResponse<nlohmann::json>(response.body);
            // The await did not throw, so the next failure starts again at 2 s.
            backoff = 0;
            state->caughtUp = true;
            if (data && data->is_object()) {
                int64_t last = state->lastId;
                if (auto it = data->find("messages"); it != data->end() && it->is_array()) {
                    for (const auto& m : *it) {
                        if (!m.is_object() || !m.contains("id") || !m["id"].is_number_integer()) continue;
                        const int64_t id = m["id"].get<int64_t>();
                        // Compared with the id from before this answer, not with the running
                        // maximum, so the order inside an answer does not matter: after 5, the ids
                        // 8 and 7 are both delivered and last ends at 8.
                        if (id <= state->lastId) continue; // delivered before
                        last = std::max(last, id);
                        const auto message = ReadMessage(m);
                        if (!message) continue;
                        if (state->notify) state->notify(*message);
                        if (state->handler) state->handler(message);
                        // A callback may have called Stop(). With ids 6, 7, 8 and a stop during 6,
                        // last is 6, so a later run asks for 7 and 8 again.
                        if (state->stop) break;
                    }
                }
                // Written only after the loop: if a callback throws, the old id stays and the next
                // poll asks for the same messages again.
                state->lastId = last;
            }
        } catch (const Quorlin::Platform::HttpError& e) {
            // A 404 leaves the backoff untouched: failures of 2 s, then a 404 (10 s), then another
            // error give 4 s for the last one.
            pause = e.StatusCode() == 404 ? 10.0 : (backoff = std::min(60.0, backoff == 0 ? 2.0 : backoff * 2));
            Log::Tagged("ServerPushClient", std::string("poll failed: ") + e.what());
        } catch (const std::exception& e) {
            pause = backoff = std::min(60.0, backoff == 0 ? 2.0 : backoff * 2);
            Log::Tagged("ServerPushClient", std::string("poll failed: ") + e.what());
        }
        if (state->stop) break;
        // C++ forbids co_await inside a catch handler, so the handlers only record the pause and
        // the waiting is done here.
        if (pause > 0) {
            if (state->wait)
                co_await state->wait(pause);
            else
                co_await Quorlin::Platform::WaitSeconds(pause);
        }
    }
    state->running = false;
}

} // namespace Korvo::Game
