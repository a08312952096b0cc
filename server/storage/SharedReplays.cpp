/*
 * Lets the database decide which process is first to accept a request: Admit inserts a row, and a
 * conflict with an existing one means refusal.
 */
#include "server/storage/SharedReplays.h"

namespace Quorlin::Server {

SharedReplays::SharedReplays(std::shared_ptr<ConnectionPool> pool, int64_t windowMs)
    : _pool(std::move(pool)), _windowMs(windowMs) {}

bool SharedReplays::Admit(std::string_view device, uint32_t salt, int64_t ts, int64_t nowMs) {
    ConnectionPool::Lease lease(*_pool, ConnectionPool::Lease::Mode::Write);
    int64_t due = _nextPurgeMs.load();
    // The exchange lets one of several concurrent callers purge per interval. With a window of
    // 60000 at nowMs 1000000, rows with ts below 940000 go.
    if (nowMs >= due && _nextPurgeMs.compare_exchange_strong(due, nowMs + kPurgeEveryMs)) {
        DbConnection::Statement purge(*lease, "DELETE FROM request_replays WHERE ts < ?");
        purge.Bind(nowMs - _windowMs).Run();
    }
    DbConnection::Statement st(*lease, "INSERT INTO request_replays (device, salt, ts) VALUES (?, ?, ?) "
                                       "ON CONFLICT DO NOTHING");
    st.Bind(device).Bind(int64_t{salt}).Bind(ts).Run();
    return lease->Changes() > 0;
}

} // namespace Quorlin::Server
