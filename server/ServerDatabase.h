#pragma once
// The server's storage: device ids, unlocks, results, push tokens and the uploaded event log,
// in one database (storage/ConnectionPool: a SQLite file, a private in-memory database or a
// PostgreSQL database that several server processes share). Every statement is prepared once
// per connection with bound parameters; no request value is ever part of SQL text. Each write is
// one transaction, and nothing a request needs stays in this object, so any process sharing the
// database may answer any request.
#include "server/storage/ConnectionPool.h"
#include "server/storage/DbConnection.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Server {

class ServerDatabase {
public:
    struct DeviceIds {
        std::string uniqueDeviceId;
        std::string auid;
    };

    struct ResultReport {
        std::optional<std::string> clientId; // the play's id; a repeated report of one play is kept once
        std::string sid;
        std::string aid;
        int32_t progress = 0;
        int32_t score = 0;
        int32_t perfect = 0;
        int32_t great = 0;
        int32_t good = 0;
        int32_t miss = 0;
        bool hasFullCombo = false;
        int32_t blood = 0;
        int32_t fullScore = 0;
        std::optional<std::string> raidsJson;
        std::string rjm;
        // The play's replay (base64 of the gzip'd replay file), kept until it is verified.
        std::optional<std::string> replayBase64;
        // Set: the result is rejected as it arrives (no replay, not base64, too large).
        std::optional<std::string> rejectedBecause;
    };

    struct EventRow {
        std::optional<std::string> logId;
        std::optional<std::string> label;
        std::optional<std::string> sessionId;
        std::optional<bool> isActive;
        std::optional<std::string> event;
        std::optional<int64_t> timestamp;
        std::optional<std::string> refer;
        std::optional<std::string> extraJson;
        bool operator==(const EventRow&) const = default;
    };

    struct EventStoreResult {
        std::size_t stored = 0;
        std::size_t duplicates = 0; // rows whose log_id this device already stored (a retried upload)
        bool overQuota = false;     // nothing stored: the device is over its events for the period
    };

    // What personalises the catalogue for one device.
    struct DeviceState {
        std::set<std::string> unlocked;           // aids
        std::map<std::string, int32_t> best;      // sid -> best progress
        std::map<std::string, int32_t> bestScore; // sid -> best score
    };

    // A SQLite path (empty: a private in-memory database) or a PostgreSQL URI. Throws DatabaseError.
    explicit ServerDatabase(const std::string& target);
    explicit ServerDatabase(std::shared_ptr<ConnectionPool> pool);
    ~ServerDatabase();
    ServerDatabase(const ServerDatabase&) = delete;
    ServerDatabase& operator=(const ServerDatabase&) = delete;

    // The device's ids: those already issued for `knownUdid`, else a new pair made with `newId`
    // and kept (with `afuid` for the records; it never selects a device). A known id the database has never seen (its
    // database was reset) is adopted, so a device keeps the id it already stores.
    DeviceIds IssueDeviceIds(std::string_view knownUdid, std::string_view afuid,
                             const std::function<std::string()>& newId, int64_t nowMs);

    void RecordUnlock(std::string_view udid, std::string_view aid, std::string_view reason, int64_t nowMs);
    std::set<std::string> UnlockedSongs(std::string_view udid);
    // Unlocks and best progress together, on one connection.
    DeviceState LoadDeviceState(std::string_view udid);

    // Returns the device's best progress on the stage over all its reports, this one included
    // (the report's answer, whatever the verdicts). With the report's verdict (pending or
    // rejected at once) in the same transaction; `newResultId` gets the new result's id, or 0
    // when the play was reported before.
    int32_t RecordResult(std::string_view udid, const ResultReport& report, int64_t nowMs,
                         int64_t* newResultId = nullptr);
    // sid -> best progress of every stage the device has a verified result of.
    std::map<std::string, int32_t> BestProgress(std::string_view udid);
    // The device's best score on the stage over all its reports (the report's answer; 0 before
    // its first report of it).
    int32_t BestScore(std::string_view udid, std::string_view sid);

    // Work of another storage class (server/verify/VerdictStore) on a connection of the pool:
    // Write under the write lock, in one transaction.
    void Read(const std::function<void(DbConnection&)>& work);
    void Write(const std::function<void(DbConnection&)>& work);

    void SavePushToken(std::string_view udid, std::string_view token, bool enabled, int64_t nowMs);
    std::optional<std::pair<std::string, bool>> PushToken(std::string_view udid);

    // One upload, all rows or none. Refused (overQuota) when the device's events received in the
    // last `periodMs` plus these would pass `quota`.
    EventStoreResult StoreEvents(std::string_view udid, std::string_view headerJson, const std::vector<EventRow>& rows,
                                 int64_t nowMs, std::size_t quota = SIZE_MAX, int64_t periodMs = 0);
    // The device's stored events in arrival order.
    std::vector<EventRow> Events(std::string_view udid);

private:
    std::shared_ptr<ConnectionPool> _pool;
};

} // namespace Quorlin::Server
