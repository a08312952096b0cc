#include "server/ServerDatabase.h"

#include <sqlite3.h>

namespace Quorlin::Server {

// A prepared statement with positional parameters, finalised on scope exit.
class ServerDatabase::Statement {
public:
    Statement(sqlite3* db, const char* sql) : _db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) Fail("prepare");
    }
    ~Statement() { sqlite3_finalize(_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(std::string_view text) {
        Check(sqlite3_bind_text(_stmt, ++_index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Statement& Bind(int64_t value) {
        Check(sqlite3_bind_int64(_stmt, ++_index, value));
        return *this;
    }
    Statement& BindOptional(const std::optional<std::string>& text) {
        if (text) return Bind(std::string_view(*text));
        Check(sqlite3_bind_null(_stmt, ++_index));
        return *this;
    }
    Statement& BindOptional(const std::optional<int64_t>& value) {
        if (value) return Bind(*value);
        Check(sqlite3_bind_null(_stmt, ++_index));
        return *this;
    }

    // True while a row is available.
    bool Step() {
        const int rc = sqlite3_step(_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail("step");
    }
    void Run() {
        while (Step()) {
        }
    }
    // Ready to run again with new parameters.
    void Reset() {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
        _index = 0;
    }

    bool IsNull(int column) const { return sqlite3_column_type(_stmt, column) == SQLITE_NULL; }
    std::string Text(int column) const {
        const auto* p = sqlite3_column_text(_stmt, column);
        return p == nullptr ? std::string{}
                            : std::string(reinterpret_cast<const char*>(p),
                                          static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column)));
    }
    std::optional<std::string> OptionalText(int column) const {
        if (IsNull(column)) return std::nullopt;
        return Text(column);
    }
    int64_t Int(int column) const { return sqlite3_column_int64(_stmt, column); }
    std::optional<int64_t> OptionalInt(int column) const {
        if (IsNull(column)) return std::nullopt;
        return Int(column);
    }

private:
    void Check(int rc) {
        if (rc != SQLITE_OK) Fail("bind");
    }
    [[noreturn]] void Fail(const char* what) {
        throw DatabaseError(std::string("database ") + what + ": " + sqlite3_errmsg(_db));
    }

    sqlite3* _db;
    sqlite3_stmt* _stmt = nullptr;
    int _index = 0;
};

namespace {

// Commits on Commit(), rolls back otherwise (an exception on the way).
class Transaction {
public:
    explicit Transaction(sqlite3* db) : _db(db) { Exec("BEGIN IMMEDIATE"); }
    ~Transaction() {
        if (!_done) sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    void Commit() {
        Exec("COMMIT");
        _done = true;
    }

private:
    void Exec(const char* sql) {
        if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            throw DatabaseError(std::string("database: ") + sqlite3_errmsg(_db));
        }
    }
    sqlite3* _db;
    bool _done = false;
};

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS devices (
    udid TEXT PRIMARY KEY,
    auid TEXT NOT NULL,
    afuid TEXT,
    created_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS devices_by_afuid ON devices (afuid);
CREATE TABLE IF NOT EXISTS unlocks (
    udid TEXT NOT NULL,
    aid TEXT NOT NULL,
    reason TEXT NOT NULL,
    unlocked_ms INTEGER NOT NULL,
    PRIMARY KEY (udid, aid)
);
CREATE TABLE IF NOT EXISTS results (
    id INTEGER PRIMARY KEY,
    udid TEXT NOT NULL,
    client_id TEXT,
    sid TEXT NOT NULL,
    aid TEXT NOT NULL,
    progress INTEGER NOT NULL,
    score INTEGER NOT NULL,
    perfect INTEGER NOT NULL,
    great INTEGER NOT NULL,
    good INTEGER NOT NULL,
    miss INTEGER NOT NULL,
    has_full_combo INTEGER NOT NULL,
    blood INTEGER NOT NULL,
    full_score INTEGER NOT NULL,
    raids TEXT,
    rjm TEXT NOT NULL,
    reported_ms INTEGER NOT NULL,
    UNIQUE (udid, client_id)
);
CREATE INDEX IF NOT EXISTS results_by_device ON results (udid, sid);
CREATE TABLE IF NOT EXISTS push_tokens (
    udid TEXT PRIMARY KEY,
    token TEXT NOT NULL,
    enabled INTEGER NOT NULL,
    updated_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS event_uploads (
    id INTEGER PRIMARY KEY,
    udid TEXT NOT NULL,
    header TEXT NOT NULL,
    received_ms INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS events (
    id INTEGER PRIMARY KEY,
    upload_id INTEGER NOT NULL REFERENCES event_uploads (id),
    udid TEXT NOT NULL,
    log_id TEXT UNIQUE,
    label TEXT,
    session_id TEXT,
    is_active INTEGER,
    event TEXT,
    ts INTEGER,
    refer TEXT,
    extra TEXT
);
CREATE INDEX IF NOT EXISTS events_by_device ON events (udid, id);
)sql";

} // namespace

ServerDatabase::ServerDatabase(const std::string& path) {
    const std::string name = path.empty() ? ":memory:" : path;
    const int rc =
        sqlite3_open_v2(name.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = _db != nullptr ? sqlite3_errmsg(_db) : "out of memory";
        sqlite3_close(_db);
        _db = nullptr;
        throw DatabaseError("cannot open database " + name + ": " + message);
    }
    try {
        sqlite3_busy_timeout(_db, 5000);
        if (!path.empty()) {
            Exec("PRAGMA journal_mode=WAL");
            Exec("PRAGMA synchronous=NORMAL");
        }
        Exec("PRAGMA foreign_keys=ON");
        Exec(kSchema);
    } catch (...) {
        sqlite3_close(_db);
        _db = nullptr;
        throw;
    }
}

ServerDatabase::~ServerDatabase() {
    sqlite3_close(_db);
}

void ServerDatabase::Exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error != nullptr ? error : sqlite3_errmsg(_db);
        sqlite3_free(error);
        throw DatabaseError("database: " + message);
    }
}

ServerDatabase::DeviceIds ServerDatabase::IssueDeviceIds(std::string_view knownUdid, std::string_view afuid,
                                                         const std::function<std::string()>& newId, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    auto lookup = [&](const char* sql, std::string_view key) -> std::optional<DeviceIds> {
        Statement st(_db, sql);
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
        Statement insert(_db, "INSERT INTO devices (udid, auid, afuid, created_ms) VALUES (?, ?, ?, ?)");
        insert.Bind(std::string_view(ids->uniqueDeviceId)).Bind(std::string_view(ids->auid));
        insert.BindOptional(afuid.empty() ? std::nullopt : std::optional<std::string>(afuid)).Bind(nowMs);
        insert.Run();
    }
    tx.Commit();
    return *ids;
}

void ServerDatabase::RecordUnlock(std::string_view udid, std::string_view aid, std::string_view reason, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    // An unlock is for good: a repeated one keeps the first time and reason.
    Statement st(_db, "INSERT OR IGNORE INTO unlocks (udid, aid, reason, unlocked_ms) VALUES (?, ?, ?, ?)");
    st.Bind(udid).Bind(aid).Bind(reason).Bind(nowMs).Run();
}

std::set<std::string> ServerDatabase::UnlockedSongs(std::string_view udid) {
    std::lock_guard lock(_mutex);
    Statement st(_db, "SELECT aid FROM unlocks WHERE udid = ?");
    st.Bind(udid);
    std::set<std::string> aids;
    while (st.Step())
        aids.insert(st.Text(0));
    return aids;
}

int32_t ServerDatabase::RecordResult(std::string_view udid, const ResultReport& r, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    {
        Statement st(_db, "INSERT OR IGNORE INTO results (udid, client_id, sid, aid, progress, score, perfect, great, "
                          "good, miss, has_full_combo, blood, full_score, raids, rjm, reported_ms) "
                          "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        st.Bind(udid).BindOptional(r.clientId).Bind(std::string_view(r.sid)).Bind(std::string_view(r.aid));
        st.Bind(int64_t{r.progress}).Bind(int64_t{r.score}).Bind(int64_t{r.perfect}).Bind(int64_t{r.great});
        st.Bind(int64_t{r.good}).Bind(int64_t{r.miss}).Bind(int64_t{r.hasFullCombo ? 1 : 0}).Bind(int64_t{r.blood});
        st.Bind(int64_t{r.fullScore}).BindOptional(r.raidsJson).Bind(std::string_view(r.rjm)).Bind(nowMs);
        st.Run();
    }
    Statement best(_db, "SELECT MAX(progress) FROM results WHERE udid = ? AND sid = ?");
    best.Bind(udid).Bind(std::string_view(r.sid));
    const int32_t top = best.Step() ? static_cast<int32_t>(best.Int(0)) : r.progress;
    tx.Commit();
    return top;
}

std::map<std::string, int32_t> ServerDatabase::BestProgress(std::string_view udid) {
    std::lock_guard lock(_mutex);
    Statement st(_db, "SELECT sid, MAX(progress) FROM results WHERE udid = ? GROUP BY sid");
    st.Bind(udid);
    std::map<std::string, int32_t> best;
    while (st.Step())
        best[st.Text(0)] = static_cast<int32_t>(st.Int(1));
    return best;
}

void ServerDatabase::SavePushToken(std::string_view udid, std::string_view token, bool enabled, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    Statement st(_db, "INSERT INTO push_tokens (udid, token, enabled, updated_ms) VALUES (?, ?, ?, ?) "
                      "ON CONFLICT (udid) DO UPDATE SET token = excluded.token, enabled = excluded.enabled, "
                      "updated_ms = excluded.updated_ms");
    st.Bind(udid).Bind(token).Bind(int64_t{enabled ? 1 : 0}).Bind(nowMs).Run();
}

std::optional<std::pair<std::string, bool>> ServerDatabase::PushToken(std::string_view udid) {
    std::lock_guard lock(_mutex);
    Statement st(_db, "SELECT token, enabled FROM push_tokens WHERE udid = ?");
    st.Bind(udid);
    if (!st.Step()) return std::nullopt;
    return std::make_pair(st.Text(0), st.Int(1) != 0);
}

ServerDatabase::EventStoreResult ServerDatabase::StoreEvents(std::string_view udid, std::string_view headerJson,
                                                             const std::vector<EventRow>& rows, int64_t nowMs) {
    std::lock_guard lock(_mutex);
    Transaction tx(_db);
    {
        Statement upload(_db, "INSERT INTO event_uploads (udid, header, received_ms) VALUES (?, ?, ?)");
        upload.Bind(udid).Bind(headerJson).Bind(nowMs).Run();
    }
    const int64_t uploadId = sqlite3_last_insert_rowid(_db);
    EventStoreResult result;
    // A retried upload (its answer was lost) carries events already stored; log_id is unique per
    // event, so those are kept once.
    Statement insert(_db, "INSERT OR IGNORE INTO events (upload_id, udid, log_id, label, session_id, is_active, "
                          "event, ts, refer, extra) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    for (const EventRow& row : rows) {
        Statement& st = insert;
        st.Reset();
        st.Bind(uploadId).Bind(udid).BindOptional(row.logId).BindOptional(row.label).BindOptional(row.sessionId);
        st.BindOptional(row.isActive ? std::optional<int64_t>(*row.isActive ? 1 : 0) : std::nullopt);
        st.BindOptional(row.event).BindOptional(row.timestamp).BindOptional(row.refer).BindOptional(row.extraJson);
        st.Run();
        if (sqlite3_changes(_db) > 0) {
            ++result.stored;
        } else {
            ++result.duplicates;
        }
    }
    tx.Commit();
    return result;
}

std::vector<ServerDatabase::EventRow> ServerDatabase::Events(std::string_view udid) {
    std::lock_guard lock(_mutex);
    Statement st(_db, "SELECT log_id, label, session_id, is_active, event, ts, refer, extra FROM events "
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
