#include "server/storage/HouseAdImpressions.h"

namespace Quorlin::Server {

namespace {
constexpr int64_t kDayMs = 86400000;
} // namespace

HouseAdImpressions::HouseAdImpressions(const std::string& databaseTarget)
    : HouseAdImpressions(ConnectionPool::Open(databaseTarget, 1)) {}

HouseAdImpressions::HouseAdImpressions(std::shared_ptr<ConnectionPool> pool) : _pool(std::move(pool)) {}

int64_t HouseAdImpressions::CountRequest(std::string_view udid, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    ConnectionPool::Lease lease(*_pool, ConnectionPool::Lease::Mode::Write);
    DbConnection& db = *lease;
    const int64_t day = nowMs >= 0 ? nowMs / kDayMs : -1 - (-1 - nowMs) / kDayMs;
    DbConnection::Statement st(db, "INSERT INTO house_ad_requests (udid, day, count) VALUES (?, ?, 1) "
                                    "ON CONFLICT (udid, day) DO UPDATE SET count = house_ad_requests.count + 1 RETURNING count");
    st.Bind(udid).Bind(day);
    int64_t count = 0;
    if (st.Step()) count = st.Int(0);
    while (st.Step()) {
    }
    return count;
}

void HouseAdImpressions::AddServed(const Row& row) {
    std::lock_guard lock(_mutex);
    ConnectionPool::Lease lease(*_pool, ConnectionPool::Lease::Mode::Write);
    DbConnection& db = *lease;
    DbConnection::Statement st(db, "INSERT INTO house_ad_impressions (impression_id, udid, unit, format, creative_id, "
                                    "served_ms) VALUES (?, ?, ?, ?, ?, ?)");
    st.Bind(row.impressionId).Bind(row.udid).Bind(row.unit).Bind(row.format).Bind(row.creativeId).Bind(row.servedMs);
    st.Run();
}

std::optional<HouseAdImpressions::Row> HouseAdImpressions::Find(std::string_view impressionId) {
    std::lock_guard lock(_mutex);
    ConnectionPool::Lease lease(*_pool, ConnectionPool::Lease::Mode::Write);
    DbConnection& db = *lease;
    DbConnection::Statement st(db, "SELECT impression_id, udid, unit, format, creative_id, served_ms, shown_ms, "
                                    "rewarded_ms FROM house_ad_impressions WHERE impression_id = ?");
    st.Bind(impressionId);
    if (!st.Step()) return std::nullopt;
    Row row{st.Text(0), st.Text(1), st.Text(2),        st.Text(3),
            st.Text(4), st.Int(5),  st.OptionalInt(6), st.OptionalInt(7)};
    return row;
}

bool HouseAdImpressions::MarkShown(std::string_view impressionId, int64_t nowMs) {
    return MarkOnce("UPDATE house_ad_impressions SET shown_ms = ? WHERE impression_id = ? AND shown_ms IS NULL",
                    impressionId, nowMs);
}

bool HouseAdImpressions::MarkRewarded(std::string_view impressionId, int64_t nowMs) {
    return MarkOnce(
        "UPDATE house_ad_impressions SET rewarded_ms = ? WHERE impression_id = ? AND rewarded_ms IS NULL",
        impressionId, nowMs);
}

bool HouseAdImpressions::MarkOnce(const char* sql, std::string_view impressionId, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    ConnectionPool::Lease lease(*_pool, ConnectionPool::Lease::Mode::Write);
    DbConnection& db = *lease;
    DbConnection::Statement st(db, sql);
    st.Bind(nowMs).Bind(impressionId);
    st.Run();
    return db.Changes() > 0;
}

std::vector<HouseAdImpressions::Row> HouseAdImpressions::OfDevice(std::string_view udid) {
    std::lock_guard lock(_mutex);
    ConnectionPool::Lease lease(*_pool, ConnectionPool::Lease::Mode::Write);
    DbConnection& db = *lease;
    DbConnection::Statement st(db, "SELECT impression_id, udid, unit, format, creative_id, served_ms, shown_ms, "
                                    "rewarded_ms FROM house_ad_impressions WHERE udid = ? ORDER BY id");
    st.Bind(udid);
    std::vector<Row> rows;
    while (st.Step())
        rows.push_back({st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4), st.Int(5), st.OptionalInt(6),
                        st.OptionalInt(7)});
    return rows;
}

} // namespace Quorlin::Server
