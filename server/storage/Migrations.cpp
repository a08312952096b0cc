#include "server/storage/Migrations.h"

namespace Quorlin::Server {
namespace {

// log_id is the client's id of one event: unique per device, so one device's ids can never
// suppress another's events. event_uploads.stored is what the per-device daily quota adds up.
constexpr const char* kVersion1 = R"sql(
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
CREATE TABLE IF NOT EXISTS push_queue (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    token TEXT NOT NULL,
    message TEXT NOT NULL,
    queued_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS push_queue_by_token ON push_queue (token, id);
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
CREATE TABLE IF NOT EXISTS crash_reports (
    id INTEGER PRIMARY KEY,
    report_id TEXT NOT NULL UNIQUE,
    udid TEXT NOT NULL,
    kind TEXT NOT NULL,
    type TEXT NOT NULL,
    message TEXT NOT NULL,
    body TEXT NOT NULL,
    received_ms INTEGER NOT NULL
);
)sql";

// One verdict per result (server/verify/VerdictStore); `replay` is kept only while pending.
// Results reported before verdicts existed get none: they carry no replay and never count.
constexpr const char* kVersion2 = R"sql(
CREATE TABLE IF NOT EXISTS result_verdicts (
    result_id INTEGER PRIMARY KEY REFERENCES results (id),
    status TEXT NOT NULL,
    reason TEXT NOT NULL DEFAULT '',
    replay TEXT,
    updated_ms INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS result_verdicts_by_status ON result_verdicts (status, result_id);
)sql";

// The signed requests already accepted, in the database, so that a request replayed to another
// server process behind the same load balancer is refused as well.
constexpr const char* kVersion3 = R"sql(
CREATE TABLE IF NOT EXISTS request_replays (
    device TEXT NOT NULL,
    salt INTEGER NOT NULL,
    ts INTEGER NOT NULL,
    PRIMARY KEY (device, salt)
);
CREATE INDEX IF NOT EXISTS request_replays_by_ts ON request_replays (ts);
)sql";

constexpr Migration kMigrations[] = {
    {1, "devices, unlocks, results, push tokens, events, push queue, house ads, crash reports", kVersion1},
    {2, "result verdicts", kVersion2},
    {3, "accepted signed requests shared by server processes", kVersion3},
};

} // namespace

std::span<const Migration> Migrations() {
    return kMigrations;
}

} // namespace Quorlin::Server
