#include "server/storage/HouseAdImpressions.h"

namespace Quorlin::Server {

namespace {
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS house_ad_impressions (
    id INTEGER PRIMARY KEY,
    impression_id TEXT NOT NULL UNIQUE,
    udid TEXT NOT NULL,
    unit TEXT NOT NULL,
    format TEXT NOT NULL,
    creative_id TEXT NOT NULL,
    served_ms INTEGER NOT NULL,
    shown_ms INTEGER,
    rewarded_ms INTEGER
);
CREATE TABLE IF NOT EXISTS house_ad_requests (
    udid TEXT NOT NULL,
    day INTEGER NOT NULL,
    count INTEGER NOT NULL,
    PRIMARY KEY (udid, day)
);
)sql";
constexpr int64_t kDayMs = 86400000;
} // namespace

HouseAdImpressions::HouseAdImpressions(const std::string& databasePath) : _db(databasePath) {
    _db.Exec(kSchema);
}

int64_t HouseAdImpressions::CountRequest(std::string_view udid, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    const int64_t day = nowMs >= 0 ? nowMs / kDayMs : -1 - (-1 - nowMs) / kDayMs;
    DbConnection::Statement st(_db, "INSERT INTO house_ad_requests (udid, day, count) VALUES (?, ?, 1) "
                                    "ON CONFLICT (udid, day) DO UPDATE SET count = count + 1 RETURNING count");
    st.Bind(udid).Bind(day);
    int64_t count = 0;
    if (st.Step()) count = st.Int(0);
    while (st.Step()) {
    }
    return count;
}

void HouseAdImpressions::AddServed(const Row& row) {
    std::lock_guard lock(_mutex);
    DbConnection::Statement st(_db, "INSERT INTO house_ad_impressions (impression_id, udid, unit, format, creative_id, "
                                    "served_ms) VALUES (?, ?, ?, ?, ?, ?)");
    st.Bind(row.impressionId).Bind(row.udid).Bind(row.unit).Bind(row.format).Bind(row.creativeId).Bind(row.servedMs);
    st.Run();
}

std::optional<HouseAdImpressions::Row> HouseAdImpressions::Find(std::string_view impressionId) {
    std::lock_guard lock(_mutex);
    DbConnection::Statement st(_db, "SELECT impression_id, udid, unit, format, creative_id, served_ms, shown_ms, "
                                    "rewarded_ms FROM house_ad_impressions WHERE impression_id = ?");
    st.Bind(impressionId);
    if (!st.Step()) return std::nullopt;
    Row row{st.Text(0), st.Text(1), st.Text(2),        st.Text(3),
            st.Text(4), st.Int(5),  st.OptionalInt(6), st.OptionalInt(7)};
    return row;
}

bool HouseAdImpressions::MarkShown(std::string_view impressionId, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    DbConnection::Statement st(
        _db, "UPDATE house_ad_impressions SET shown_ms = ? WHERE impression_id = ? AND shown_ms IS NULL");
    st.Bind(nowMs).Bind(impressionId);
    st.Run();
    return _db.Changes() > 0;
}

bool HouseAdImpressions::MarkRewarded(std::string_view impressionId, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    DbConnection::Statement st(
        _db, "UPDATE house_ad_impressions SET rewarded_ms = ? WHERE impression_id = ? AND rewarded_ms IS NULL");
    st.Bind(nowMs).Bind(impressionId);
    st.Run();
    return _db.Changes() > 0;
}

std::vector<HouseAdImpressions::Row> HouseAdImpressions::OfDevice(std::string_view udid) {
    std::lock_guard lock(_mutex);
    DbConnection::Statement st(_db, "SELECT impression_id, udid, unit, format, creative_id, served_ms, shown_ms, "
                                    "rewarded_ms FROM house_ad_impressions WHERE udid = ? ORDER BY id");
    st.Bind(udid);
    std::vector<Row> rows;
    while (st.Step())
        rows.push_back({st.Text(0), st.Text(1), st.Text(2), st.Text(3), st.Text(4), st.Int(5), st.OptionalInt(6),
                        st.OptionalInt(7)});
    return rows;
}

} // namespace Quorlin::Server
