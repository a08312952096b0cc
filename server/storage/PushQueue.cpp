/*
 * Stores push messages as rows per token and lets a caller sleep until one turns up. Enqueue
 * commits its row first, and only then raises _enqueued and wakes the sleepers. Wait alternates
 * between Take and a sleep, and compares that counter with the value it read before looking. The
 * mutex covers only the counters and the stop flag, and is released before any database call.
 */
#include "server/storage/PushQueue.h"

#include <chrono>

namespace Quorlin::Server {

using Json = nlohmann::json;

PushQueue::PushQueue(const std::string& databaseTarget) : PushQueue(ConnectionPool::Open(databaseTarget, 2)) {}

PushQueue::PushQueue(std::shared_ptr<ConnectionPool> pool) : _pool(std::move(pool)) {}

int64_t PushQueue::Enqueue(std::string_view token, const std::string& title, const std::string& body, const Json& data,
                           int64_t nowMs) {
    if (token.empty() || token.size() > kMaxTokenBytes) throw PushRefused("the push token is empty or too long");
    if (!data.is_object()) throw PushRefused("the push data must be an object");
    for (const auto& [key, value] : data.items())
        if (!value.is_string()) throw PushRefused("push data member \"" + key + "\" is not a string");
    const Json message = {{"title", title}, {"body", body}, {"data", data}};
    // Replacement characters rather than an exception for text that is not UTF-8.
    const std::string text = message.dump(-1, ' ', false, Json::error_handler_t::replace);
    // Measured on the finished JSON, so member names, quotes and escapes count towards the limit
    // along with the title, body and data.
    if (text.size() > kMaxMessageBytes)
        throw PushRefused("the push is " + std::to_string(text.size()) + " bytes, more than " +
                          std::to_string(kMaxMessageBytes));
    int64_t id = 0;
    {
        ConnectionPool::Lease lease(*_pool, ConnectionPool::Lease::Mode::Write);
        DbConnection& db = *lease;
        DbConnection::Transaction tx(db);
        // Enqueues for one token wait for each other here, so each insert is followed by its own
        // trim before the next one starts. With ids 1 to 100 queued, adding 101 makes the trim
        // delete 1.
        db.LockKey("push:" + std::string(token));
        {
            DbConnection::Statement insert(
                db, "INSERT INTO push_queue (token, message, queued_ms) VALUES (?, ?, ?) RETURNING id");
            insert.Bind(token).Bind(text).Bind(nowMs);
            if (insert.Step()) id = insert.Int(0);
            insert.Run();
        }
        // A flood keeps only the newest: the oldest are the least likely to still matter.
        DbConnection::Statement trim(db, "DELETE FROM push_queue WHERE token = ? AND id NOT IN "
                                          "(SELECT id FROM push_queue WHERE token = ? ORDER BY id DESC LIMIT ?)");
        trim.Bind(token).Bind(token).Bind(static_cast<int64_t>(kMaxQueuedPerToken)).Run();
        tx.Commit();
    }
    {
        // Raised only after the commit: a waiter woken earlier could look, miss the row and sleep
        // again until its next recheck.
        std::lock_guard lock(_mutex);
        ++_enqueued;
    }
    _changed.notify_all();
    return id;
}

std::vector<QueuedPush> PushQueue::Take(std::string_view token, int64_t afterId) {
    // Only a confirmation writes; a plain look reads beside the others.
    ConnectionPool::Lease lease(*_pool, afterId > 0 ? ConnectionPool::Lease::Mode::Write : ConnectionPool::Lease::Mode::Read);
    DbConnection& db = *lease;
    // With ids 5, 6 and 7 queued, afterId 6 deletes 5 and 6 and the answer holds 7 alone. With 0
    // nothing is deleted and the answer starts at the oldest row.
    if (afterId > 0) {
        DbConnection::Statement ack(db, "DELETE FROM push_queue WHERE token = ? AND id <= ?");
        ack.Bind(token).Bind(afterId).Run();
    }
    std::vector<QueuedPush> out;
    DbConnection::Statement next(db,
                                 "SELECT id, message FROM push_queue WHERE token = ? AND id > ? ORDER BY id LIMIT ?");
    next.Bind(token).Bind(afterId).Bind(static_cast<int64_t>(kMaxTakenAtOnce));
    while (next.Step()) {
        QueuedPush p;
        p.id = next.Int(0);
        p.message = Json::parse(next.Text(1), nullptr, false);
        // Text that does not parse is left out of the answer, but its row stays until a
        // confirmation or the trim removes it.
        if (p.message.is_discarded()) continue;
        out.push_back(std::move(p));
    }
    return out;
}

std::vector<QueuedPush> PushQueue::Wait(std::string_view token, int64_t afterId, int64_t waitMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int64_t>(0, waitMs));
    while (true) {
        // Counted before the look: an enqueue of this process after it ends the wait at once.
        uint64_t seen = 0;
        {
            std::lock_guard lock(_mutex);
            seen = _enqueued;
        }
        auto found = Take(token, afterId);
        if (!found.empty()) return found;
        std::unique_lock lock(_mutex);
        // Tested after the look, so a call made after Shutdown() still returns messages that are
        // already queued and otherwise ends without sleeping.
        if (_stopped) return {};
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return {};
        // A waitMs of 500 sleeps for at most 200, 200 and then about 100 ms. The loop looks at the
        // table once more after the last sleep, before the deadline ends it.
        const auto step =
            std::min<std::chrono::steady_clock::duration>(deadline - now, std::chrono::milliseconds(kRecheckMs));
        ++_waiting;
        _changed.wait_for(lock, step, [&] { return _stopped || _enqueued != seen; });
        --_waiting;
        if (_stopped) return {};
    }
}

std::size_t PushQueue::Queued(std::string_view token) {
    ConnectionPool::Lease lease(*_pool);
    DbConnection::Statement count(*lease, "SELECT COUNT(*) FROM push_queue WHERE token = ?");
    count.Bind(token);
    return count.Step() ? static_cast<std::size_t>(count.Int(0)) : 0;
}

int PushQueue::Waiting() {
    std::lock_guard lock(_mutex);
    return _waiting;
}

void PushQueue::Shutdown() {
    {
        std::lock_guard lock(_mutex);
        _stopped = true;
    }
    _changed.notify_all();
}

} // namespace Quorlin::Server
