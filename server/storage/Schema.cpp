#include "server/storage/Schema.h"

#include "server/storage/DbConnection.h"
#include "server/storage/Migrations.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace Quorlin::Server {
namespace {

using Statement = DbConnection::Statement;
using Transaction = DbConnection::Transaction;

// The last version a file numbered in its PRAGMA user_version, which it still gets so that an
// older server opening it finds what it expects.
constexpr int kLastUserVersion = 2;

constexpr const char* kVersionTable =
    "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER PRIMARY KEY, applied_ms INTEGER NOT NULL)";

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

bool SqliteTableExists(DbConnection& db, const char* name) {
    Statement st(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
    st.Bind(std::string_view(name));
    return st.Step();
}

int SqliteUserVersion(DbConnection& db) {
    Statement st(db, "PRAGMA user_version");
    return st.Step() ? static_cast<int>(st.Int(0)) : 0;
}

int RecordedVersion(DbConnection& db) {
    Statement st(db, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
    return st.Step() ? static_cast<int>(st.Int(0)) : 0;
}

void Record(DbConnection& db, int version) {
    Statement st(db, "INSERT INTO schema_version (version, applied_ms) VALUES (?, ?) ON CONFLICT DO NOTHING");
    st.Bind(int64_t{version}).Bind(NowMs()).Run();
}

// A file of the first releases kept log_id unique across all devices and had no per-upload
// count. Its rows move to the tables of version 1; ids refused before stay as they were (each
// device's events are kept as stored).
void UpgradeSqliteVersion0(DbConnection& db) {
    const bool oldEvents = SqliteTableExists(db, "events");
    const bool oldUploads = SqliteTableExists(db, "event_uploads");
    if (oldEvents) db.Exec("ALTER TABLE events RENAME TO events_v0");
    if (oldUploads) db.Exec("ALTER TABLE event_uploads ADD COLUMN stored INTEGER NOT NULL DEFAULT 0");
    db.Exec("DROP INDEX IF EXISTS events_by_device");
    db.ExecSchema(Migrations().front().sql);
    if (oldEvents) {
        db.Exec("INSERT INTO events (id, upload_id, udid, log_id, label, session_id, is_active, event, ts, refer, "
                "extra) SELECT id, upload_id, udid, log_id, label, session_id, is_active, event, ts, refer, extra "
                "FROM events_v0");
        db.Exec("DROP TABLE events_v0");
    }
    if (oldUploads) {
        db.Exec("UPDATE event_uploads SET stored = (SELECT COUNT(*) FROM events WHERE upload_id = event_uploads.id)");
    }
}

// The version of a SQLite file that has no schema_version table yet: its PRAGMA user_version,
// which numbered the same steps before.
int AdoptSqlite(DbConnection& db) {
    bool any = false;
    for (const char* table : {"devices", "unlocks", "results", "push_tokens", "event_uploads", "events"})
        any = any || SqliteTableExists(db, table);
    if (!any) return 0;
    const int userVersion = SqliteUserVersion(db);
    if (userVersion == 0) UpgradeSqliteVersion0(db);
    // Each step's tables are created IF NOT EXISTS: a file whose push queue or crash table was
    // never made gets it now.
    int version = 0;
    for (const Migration& m : Migrations()) {
        if (m.version > std::max(userVersion, 1) || m.version > kLastUserVersion) break;
        db.ExecSchema(m.sql);
        Record(db, m.version);
        version = m.version;
    }
    return version;
}
} // namespace

int Schema::Latest() {
    return Migrations().back().version;
}

int Schema::Version(DbConnection& db) {
    if (db.Kind() == DbConnection::Backend::Sqlite && !SqliteTableExists(db, "schema_version")) return 0;
    if (db.Kind() == DbConnection::Backend::Postgres) {
        Statement st(db, "SELECT to_regclass('schema_version') IS NOT NULL");
        if (!st.Step() || st.Text(0) != "t") return 0;
    }
    return RecordedVersion(db);
}

void Schema::Apply(DbConnection& db) {
    {
        Transaction tx(db);
        // Processes starting together on one database: the first applies, the others wait here
        // and then find nothing left to do.
        db.LockKey("schema");
        const bool fresh = db.Kind() == DbConnection::Backend::Sqlite && !SqliteTableExists(db, "schema_version");
        db.ExecSchema(kVersionTable);
        int version = RecordedVersion(db);
        if (fresh && version == 0) version = AdoptSqlite(db);
        if (version > Latest()) throw DatabaseError("the database was written by a newer server");
        tx.Commit();
        if (version == Latest()) return;
    }
    for (const Migration& m : Migrations()) {
        Transaction tx(db);
        db.LockKey("schema");
        if (RecordedVersion(db) >= m.version) continue;
        db.ExecSchema(m.sql);
        Record(db, m.version);
        if (db.Kind() == DbConnection::Backend::Sqlite && m.version <= kLastUserVersion)
            db.Exec(("PRAGMA user_version = " + std::to_string(m.version)).c_str());
        tx.Commit();
    }
}

} // namespace Quorlin::Server
