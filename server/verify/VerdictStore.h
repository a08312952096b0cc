#pragma once
// The verdict of every reported result, in the table "result_verdicts" beside "results": pending
// (with the report's replay, base64, until it is verified), verified, or rejected with the reason.
// Only verified results count for a device's best progress and best score. A pending verdict
// keeps its replay in the database, so a crash or a restart loses no verification: the server
// sweeps the pending ones at start.
#include "server/storage/DbConnection.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Quorlin::Server {

class ServerDatabase;

class VerdictStore {
public:
    static constexpr const char* kPending = "pending";
    static constexpr const char* kVerified = "verified";
    static constexpr const char* kRejected = "rejected";

    struct Verdict {
        std::string status;
        std::string reason; // empty unless rejected
    };

    // What the verifier needs of one pending result.
    struct Job {
        int64_t resultId = 0;
        std::string sid;
        std::string aid;
        int32_t progress = 0, score = 0, perfect = 0, great = 0, good = 0, miss = 0, blood = 0, fullScore = 0;
        bool hasFullCombo = false;
        std::string replayBase64;
    };

    // In the report's own transaction: pending with its replay, or rejected at once with
    // `rejectedBecause` (no replay, not base64, too large).
    static void Add(DbConnection& db, int64_t resultId, const std::optional<std::string>& replayBase64,
                    const std::optional<std::string>& rejectedBecause, int64_t nowMs);

    explicit VerdictStore(ServerDatabase& db) : _db(db) {}

    // Pending results, oldest first, at most `limit`, none of `skip`.
    std::vector<int64_t> Pending(std::size_t limit, const std::vector<int64_t>& skip = {});
    std::optional<Job> PendingJob(int64_t resultId);
    // Settles a pending verdict (a settled one stays as it is) and forgets its replay.
    void Decide(int64_t resultId, bool verified, std::string_view reason, int64_t nowMs);
    // The verdict of the device's play `clientId`.
    std::optional<Verdict> OfPlay(std::string_view udid, std::string_view clientId);

private:
    ServerDatabase& _db;
};

} // namespace Quorlin::Server
