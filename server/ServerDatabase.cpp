#include "server/ServerDatabase.h"

#include "server/verify/VerdictStore.h"

namespace Quorlin::Server {

using Statement = DbConnection::Statement;
using Transaction = DbConnection::Transaction;

using Lease = ConnectionPool::Lease;
constexpr auto kWrite = Lease::Mode::Write;

ServerDatabase::ServerDatabase(const std::string& target) : ServerDatabase(ConnectionPool::Open(target)) {}

ServerDatabase::ServerDatabase(std::shared_ptr<ConnectionPool> pool) : _pool(std::move(pool)) {}

ServerDatabase::~ServerDatabase() = default;

ServerDatabase::DeviceIds ServerDatabase::IssueDeviceIds(std::string_view knownUdid, std::string_view afuid,
                                                         const std::function<std::string()>& newId, int64_t nowMs) {
    Lease lease(*_pool, kWrite);
    DbConnection& db = *lease;
    Transaction tx(db);
    auto lookup = [&](const char* sql, std::string_view key) -> std::optional<DeviceIds> {
        Statement st(db, sql);
        st.Bind(key);
        if (!st.Step()) return std::nullopt;
        return DeviceIds{st.Text(0), st.Text(1)};
    };
    std::optional<DeviceIds> ids;
    // Only the device's own id finds its ids. The attribution id is sent with every request and
    // proves nothing: matching by it would hand whoever sends it another device's unlocks and
    // results. It is stored with a new device for the records only.
    if (!knownUdid.empty()) ids = lookup("SELECT udid, auid FROM devices WHERE udid = ?", knownUdid);
    if (!ids) {
        ids = DeviceIds{knownUdid.empty() ? newId() : std::string(knownUdid), newId()};
        // Another server process may adopt the same known id at the same moment: the first
        // insert wins and both answer its pair.
        Statement insert(db, "INSERT INTO devices (udid, auid, afuid, created_ms) VALUES (?, ?, ?, ?) "
                             "ON CONFLICT DO NOTHING");
        insert.Bind(std::string_view(ids->uniqueDeviceId)).Bind(std::string_view(ids->auid));
        insert.BindOptional(afuid.empty() ? std::nullopt : std::optional<std::string>(afuid)).Bind(nowMs);
        insert.Run();
        if (db.Changes() == 0) ids = lookup("SELECT udid, auid FROM devices WHERE udid = ?", ids->uniqueDeviceId);
        if (!ids) throw DatabaseError("the device's ids were neither found nor stored");
    }
    tx.Commit();
    return *ids;
}

void ServerDatabase::RecordUnlock(std::string_view udid, std::string_view aid, std::string_view reason, int64_t nowMs) {
    Lease lease(*_pool, kWrite);
    // An unlock is for good: a repeated one keeps the first time and reason.
    Statement st(*lease, "INSERT INTO unlocks (udid, aid, reason, unlocked_ms) VALUES (?, ?, ?, ?) "
                         "ON CONFLICT DO NOTHING");
    st.Bind(udid).Bind(aid).Bind(reason).Bind(nowMs).Run();
}

std::set<std::string> ServerDatabase::UnlockedSongs(std::string_view udid) {
    return LoadDeviceState(udid).unlocked;
}

ServerDatabase::DeviceState ServerDatabase::LoadDeviceState(std::string_view udid) {
    Lease lease(*_pool);
    DeviceState state;
    {
        Statement st(*lease, "SELECT aid FROM unlocks WHERE udid = ?");
        st.Bind(udid);
        while (st.Step())
            state.unlocked.insert(st.Text(0));
    }
    // Only verified results count: a report is what a device says, its replay what it did.
    Statement st(*lease, "SELECT r.sid, MAX(r.progress), MAX(r.score) FROM results r JOIN result_verdicts v ON "
                         "v.result_id = r.id WHERE r.udid = ? AND v.status = 'verified' GROUP BY r.sid");
    st.Bind(udid);
    while (st.Step()) {
        state.best[st.Text(0)] = static_cast<int32_t>(st.Int(1));
        state.bestScore[st.Text(0)] = static_cast<int32_t>(st.Int(2));
    }
    return state;
}

int32_t ServerDatabase::RecordResult(std::string_view udid, const ResultReport& r, int64_t nowMs,
                                     int64_t* newResultId) {
    Lease lease(*_pool, kWrite);
    DbConnection& db = *lease;
    Transaction tx(db);
    int64_t id = 0;
    {
        // A repeated report of one play (its answer was lost) stores no row and keeps the first
        // one's verdict.
        Statement st(db, "INSERT INTO results (udid, client_id, sid, aid, progress, score, perfect, great, "
                         "good, miss, has_full_combo, blood, full_score, raids, rjm, reported_ms) "
                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING RETURNING id");
        st.Bind(udid).BindOptional(r.clientId).Bind(std::string_view(r.sid)).Bind(std::string_view(r.aid));
        st.Bind(int64_t{r.progress}).Bind(int64_t{r.score}).Bind(int64_t{r.perfect}).Bind(int64_t{r.great});
        st.Bind(int64_t{r.good}).Bind(int64_t{r.miss}).Bind(int64_t{r.hasFullCombo ? 1 : 0}).Bind(int64_t{r.blood});
        st.Bind(int64_t{r.fullScore}).BindOptional(r.raidsJson).Bind(std::string_view(r.rjm)).Bind(nowMs);
        if (st.Step()) id = st.Int(0);
        st.Run();
    }
    if (id != 0) VerdictStore::Add(db, id, r.replayBase64, r.rejectedBecause, nowMs);
    if (newResultId != nullptr) *newResultId = id;
    int32_t top = r.progress;
    {
        Statement best(db, "SELECT MAX(progress) FROM results WHERE udid = ? AND sid = ?");
        best.Bind(udid).Bind(std::string_view(r.sid));
        if (best.Step()) top = static_cast<int32_t>(best.Int(0));
    }
    tx.Commit();
    return top;
}

std::map<std::string, int32_t> ServerDatabase::BestProgress(std::string_view udid) {
    return LoadDeviceState(udid).best;
}

int32_t ServerDatabase::BestScore(std::string_view udid, std::string_view sid) {
    Lease lease(*_pool);
    Statement st(*lease, "SELECT COALESCE(MAX(score), 0) FROM results WHERE udid = ? AND sid = ?");
    st.Bind(udid).Bind(sid);
    return st.Step() ? static_cast<int32_t>(st.Int(0)) : 0;
}

void ServerDatabase::Read(const std::function<void(DbConnection&)>& work) {
    Lease lease(*_pool);
    work(*lease);
}

void ServerDatabase::Write(const std::function<void(DbConnection&)>& work) {
    Lease lease(*_pool, kWrite);
    Transaction tx(*lease);
    work(*lease);
    tx.Commit();
}

void ServerDatabase::SavePushToken(std::string_view udid, std::string_view token, bool enabled, int64_t nowMs) {
    Lease lease(*_pool, kWrite);
    Statement st(*lease, "INSERT INTO push_tokens (udid, token, enabled, updated_ms) VALUES (?, ?, ?, ?) "
                         "ON CONFLICT (udid) DO UPDATE SET token = excluded.token, enabled = excluded.enabled, "
                         "updated_ms = excluded.updated_ms");
    st.Bind(udid).Bind(token).Bind(int64_t{enabled ? 1 : 0}).Bind(nowMs).Run();
}

std::optional<std::pair<std::string, bool>> ServerDatabase::PushToken(std::string_view udid) {
    Lease lease(*_pool);
    Statement st(*lease, "SELECT token, enabled FROM push_tokens WHERE udid = ?");
    st.Bind(udid);
    if (!st.Step()) return std::nullopt;
    return std::make_pair(st.Text(0), st.Int(1) != 0);
}

ServerDatabase::EventStoreResult ServerDatabase::StoreEvents(std::string_view udid, std::string_view headerJson,
                                                             const std::vector<EventRow>& rows, int64_t nowMs,
                                                             std::size_t quota, int64_t periodMs) {
    Lease lease(*_pool, kWrite);
    DbConnection& db = *lease;
    Transaction tx(db);
    EventStoreResult result;
    // The quota adds up every process's uploads of the device: one at a time per device.
    db.LockKey("events:" + std::string(udid));
    if (quota != SIZE_MAX) {
        Statement count(db, "SELECT COALESCE(SUM(stored), 0) FROM event_uploads WHERE udid = ? AND received_ms > ?");
        count.Bind(udid).Bind(nowMs - periodMs);
        const auto already = count.Step() ? static_cast<std::size_t>(count.Int(0)) : 0;
        if (already + rows.size() > quota) {
            result.overQuota = true;
            return result; // rolled back: nothing written
        }
    }
    int64_t uploadId = 0;
    {
        Statement upload(db, "INSERT INTO event_uploads (udid, header, received_ms) VALUES (?, ?, ?) RETURNING id");
        upload.Bind(udid).Bind(headerJson).Bind(nowMs);
        if (!upload.Step()) throw DatabaseError("the upload was not stored");
        uploadId = upload.Int(0);
        upload.Run();
    }
    // A retried upload (its answer was lost) carries events already stored; log_id is unique per
    // device and event, so those are kept once.
    Statement insert(db, "INSERT INTO events (upload_id, udid, log_id, label, session_id, is_active, "
                         "event, ts, refer, extra) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING");
    for (const EventRow& row : rows) {
        insert.Reset();
        insert.Bind(uploadId).Bind(udid).BindOptional(row.logId).BindOptional(row.label).BindOptional(row.sessionId);
        insert.BindOptional(row.isActive ? std::optional<int64_t>(*row.isActive ? 1 : 0) : std::nullopt);
        insert.BindOptional(row.event).BindOptional(row.timestamp).BindOptional(row.refer).BindOptional(row.extraJson);
        insert.Run();
        if (db.Changes() > 0) {
            ++result.stored;
        } else {
            ++result.duplicates;
        }
    }
    {
        Statement stored(db, "UPDATE event_uploads SET stored = ? WHERE id = ?");
        stored.Bind(static_cast<int64_t>(result.stored)).Bind(uploadId).Run();
    }
    tx.Commit();
    return result;
}

std::vector<ServerDatabase::EventRow> ServerDatabase::Events(std::string_view udid) {
    Lease lease(*_pool);
    Statement st(*lease, "SELECT log_id, label, session_id, is_active, event, ts, refer, extra FROM events "
                         "WHERE udid = ? ORDER BY id");
    st.Bind(udid);
    std::vector<EventRow> rows;
    while (st.Step()) {
        EventRow row;
        row.logId = st.OptionalText(0);
        row.label = st.OptionalText(1);
        row.sessionId = st.OptionalText(2);
        if (auto active = st.OptionalInt(3)) row.isActive = *active != 0;
        row.event = st.OptionalText(4);
        row.timestamp = st.OptionalInt(5);
        row.refer = st.OptionalText(6);
        row.extraJson = st.OptionalText(7);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace Quorlin::Server
