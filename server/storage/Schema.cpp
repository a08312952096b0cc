#include "server/storage/Schema.h"

#include "server/storage/DbConnection.h"

namespace Quorlin::Server {
namespace {

constexpr const char* kTables = R"sql(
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
    received_ms INTEGER NOT NULL,
    stored INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS event_uploads_by_device ON event_uploads (udid, received_ms);
)sql";

// log_id is the client's id of one event: unique per device, so one device's ids can never
// suppress another's events.
constexpr const char* kEvents = R"sql(
CREATE TABLE IF NOT EXISTS events (
    id INTEGER PRIMARY KEY,
    upload_id INTEGER NOT NULL REFERENCES event_uploads (id),
    udid TEXT NOT NULL,
    log_id TEXT,
    label TEXT,
    session_id TEXT,
    is_active INTEGER,
    event TEXT,
    ts INTEGER,
    refer TEXT,
    extra TEXT,
    UNIQUE (udid, log_id)
);
CREATE INDEX IF NOT EXISTS events_by_device ON events (udid, id);
)sql";

// One verdict per result (server/verify/VerdictStore); `replay` is kept only while pending.
constexpr const char* kVerdicts = R"sql(
CREATE TABLE IF NOT EXISTS result_verdicts (
    result_id INTEGER PRIMARY KEY REFERENCES results (id),
    status TEXT NOT NULL,
    reason TEXT NOT NULL DEFAULT '',
    replay TEXT,
    updated_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS result_verdicts_by_status ON result_verdicts (status, result_id);
)sql";

int UserVersion(DbConnection& db) {
    DbConnection::Statement st(db, "PRAGMA user_version");
    return st.Step() ? static_cast<int>(st.Int(0)) : 0;
}

bool TableExists(DbConnection& db, const char* name) {
    DbConnection::Statement st(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    st.Bind(std::string_view(name));
    return st.Step();
}

} // namespace

void Schema::Apply(DbConnection& db) {
    const int version = UserVersion(db);
    if (version > kVersion) throw DatabaseError("the database was written by a newer server");
    if (version == kVersion) return;
    DbConnection::Transaction tx(db);
    // Version 0 kept log_id unique across all devices. Its rows move to the new table; ids that
    // were refused before stay as they were (each device's events are kept as stored).
    const bool oldEvents = version == 0 && TableExists(db, "events");
    const bool oldUploads = version == 0 && TableExists(db, "event_uploads");
    if (oldEvents) db.Exec("ALTER TABLE events RENAME TO events_v0");
    // The events stored per upload: what the per-device daily quota adds up.
    if (oldUploads) db.Exec("ALTER TABLE event_uploads ADD COLUMN stored INTEGER NOT NULL DEFAULT 0");
    db.Exec("DROP INDEX IF EXISTS events_by_device");
    db.Exec(kTables);
    db.Exec(kEvents);
    // Results reported before verdicts existed get none: they carry no replay and never count.
    db.Exec(kVerdicts);
    if (oldEvents) {
        db.Exec("INSERT INTO events (id, upload_id, udid, log_id, label, session_id, is_active, event, ts, refer, "
                "extra) SELECT id, upload_id, udid, log_id, label, session_id, is_active, event, ts, refer, extra "
                "FROM events_v0");
        db.Exec("DROP TABLE events_v0");
    }
    if (oldUploads) {
        db.Exec("UPDATE event_uploads SET stored = (SELECT COUNT(*) FROM events WHERE upload_id = event_uploads.id)");
    }
    db.Exec("PRAGMA user_version = 2");
    tx.Commit();
}

} // namespace Quorlin::Server
