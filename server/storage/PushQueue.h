#pragma once
// Pushes waiting for their device, per push token, in a table of the server's database so a
// restart loses none, an admin process can queue one beside a running server, and a poll that
// reaches any server process sharing the database finds it.
//
// Every queue is capped (kMaxQueuedPerToken: the oldest are dropped when a new one comes), and so
// is each message (kMaxMessageBytes of JSON). A message is delivered until the device confirms
// it: Take(token, afterId) first forgets everything up to afterId (what the device says it has),
// then answers what is left, oldest first. Waiters are woken by an enqueue in this process and
// look at the table at least every kRecheckMs for enqueues of other processes.
#include "server/storage/ConnectionPool.h"
#include "server/storage/DbConnection.h"

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Server {

// The message is too large, its token empty or too long, or its members not strings.
class PushRefused : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

struct QueuedPush {
    int64_t id = 0;
    nlohmann::json message; // {"title", "body", "data": {string: string}}
};

class PushQueue {
public:
    static constexpr std::size_t kMaxMessageBytes = 4096;
    static constexpr std::size_t kMaxQueuedPerToken = 100;
    static constexpr std::size_t kMaxTokenBytes = 4096;
    static constexpr std::size_t kMaxTakenAtOnce = 20;
    static constexpr int64_t kRecheckMs = 200;

    // Throws DatabaseError. A SQLite path (empty: a private in-memory table) or a PostgreSQL URI.
    explicit PushQueue(const std::string& databaseTarget);
    explicit PushQueue(std::shared_ptr<ConnectionPool> pool);

    // Checks and queues one message; its id. Throws PushRefused.
    int64_t Enqueue(std::string_view token, const std::string& title, const std::string& body,
                    const nlohmann::json& data, int64_t nowMs);
    // Forgets the messages up to `afterId`, then answers the next ones (at most kMaxTakenAtOnce).
    std::vector<QueuedPush> Take(std::string_view token, int64_t afterId);
    // Take, waiting up to waitMs for something to arrive; ends early on Shutdown().
    std::vector<QueuedPush> Wait(std::string_view token, int64_t afterId, int64_t waitMs);
    std::size_t Queued(std::string_view token);
    // Calls of Wait() parked right now (tests wait for a poll to park).
    int Waiting();
    // Wakes every waiter for good (the server stops).
    void Shutdown();

private:
    std::mutex _mutex; // guards the waiters' state, never held over a database call
    std::condition_variable _changed;
    bool _stopped = false;
    uint64_t _enqueued = 0; // enqueues of this process so far
    int _waiting = 0;
    std::shared_ptr<ConnectionPool> _pool;
};

} // namespace Quorlin::Server
