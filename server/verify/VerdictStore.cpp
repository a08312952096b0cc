/*
 * Keeps one verdict row per result, which starts as pending or rejected and is settled at most
 * once. Add creates the row, Pending and PendingJob supply the work still to do, and Decide moves
 * a pending row to its final status. The replay is stored only while the row is pending, since
 * that is the only time it is needed. OfPlay looks a verdict up by the play's own identifiers.
 */
#include "server/verify/VerdictStore.h"

#include "server/ServerDatabase.h"

#include <algorithm>

namespace Quorlin::Server {

using Statement = DbConnection::Statement;

// Runs on the caller's connection instead of opening its own access through _db, so the row can
// share a transaction with the caller's other writes. An existing row for the result is left as it
// is.
void VerdictStore::Add(DbConnection& db, int64_t resultId, const std::optional<std::string>& replayBase64,
                       const std::optional<std::string>& rejectedBecause, int64_t nowMs) {
    std::optional<std::string> rejected = rejectedBecause;
    // Without a replay there is nothing to verify, so a row added as pending always has one. A
    // reason given by the caller takes precedence over this one.
    if (!rejected && !replayBase64) rejected = "the result carries no replay";
    Statement st(db, "INSERT INTO result_verdicts (result_id, status, reason, replay, updated_ms) VALUES (?, ?, ?, ?, ?) "
                     "ON CONFLICT (result_id) DO NOTHING");
    st.Bind(resultId).Bind(std::string_view(rejected ? kRejected : kPending));
    st.Bind(std::string_view(rejected ? *rejected : std::string()));
    st.BindOptional(rejected ? std::nullopt : replayBase64).Bind(nowMs).Run();
}

std::vector<int64_t> VerdictStore::Pending(std::size_t limit, const std::vector<int64_t>& skip) {
    std::vector<int64_t> ids;
    if (limit == 0) return ids;
    _db.Read([&](DbConnection& db) {
        Statement st(db, "SELECT result_id FROM result_verdicts WHERE status = 'pending' ORDER BY result_id LIMIT ?");
        // Reads enough rows to fill the limit even if every skipped id comes first. With limit 2,
        // skip 4 and 5, and 4 to 7 pending, it reads four rows and returns 6 and 7; a limit of 2
        // in the query would return none.
        st.Bind(static_cast<int64_t>(limit + skip.size()));
        while (st.Step() && ids.size() < limit) {
            const int64_t id = st.Int(0);
            if (std::find(skip.begin(), skip.end(), id) == skip.end()) ids.push_back(id);
        }
    });
    return ids;
}

std::optional<VerdictStore::Job> VerdictStore::PendingJob(int64_t resultId) {
    std::optional<Job> job;
    _db.Read([&](DbConnection& db) {
        Statement st(db, "SELECT r.sid, r.aid, r.progress, r.score, r.perfect, r.great, r.good, r.miss, r.blood, "
                         "r.full_score, r.has_full_combo, v.replay FROM result_verdicts v JOIN results r ON r.id = "
                         "v.result_id WHERE v.result_id = ? AND v.status = 'pending'");
        st.Bind(resultId);
        // No row means the verdict was settled meanwhile or the result itself is gone; the caller
        // gets nullopt for both.
        if (!st.Step()) return;
        Job j;
        j.resultId = resultId;
        j.sid = st.Text(0);
        j.aid = st.Text(1);
        auto i32 = [&](int column) { return static_cast<int32_t>(st.Int(column)); };
        j.progress = i32(2);
        j.score = i32(3);
        j.perfect = i32(4);
        j.great = i32(5);
        j.good = i32(6);
        j.miss = i32(7);
        j.blood = i32(8);
        j.fullScore = i32(9);
        j.hasFullCombo = st.Int(10) != 0;
        j.replayBase64 = st.OptionalText(11).value_or("");
        job = std::move(j);
    });
    return job;
}

void VerdictStore::Decide(int64_t resultId, bool verified, std::string_view reason, int64_t nowMs) {
    _db.Write([&](DbConnection& db) {
        // The status test lets the first decision stand: a second call matches no row and changes
        // nothing. Clearing the replay frees its space, so a settled result cannot be verified
        // again from this table.
        Statement st(db, "UPDATE result_verdicts SET status = ?, reason = ?, replay = NULL, updated_ms = ? "
                         "WHERE result_id = ? AND status = 'pending'");
        st.Bind(std::string_view(verified ? kVerified : kRejected)).Bind(verified ? std::string_view("") : reason);
        st.Bind(nowMs).Bind(resultId).Run();
    });
}

std::optional<VerdictStore::Verdict> VerdictStore::OfPlay(std::string_view udid, std::string_view clientId) {
    std::optional<Verdict> verdict;
    _db.Read([&](DbConnection& db) {
        Statement st(db, "SELECT v.status, v.reason FROM result_verdicts v JOIN results r ON r.id = v.result_id "
                         "WHERE r.udid = ? AND r.client_id = ?");
        st.Bind(udid).Bind(clientId);
        // Stays nullopt when the play is unknown or has no verdict row, which differs from a
        // pending verdict.
        if (st.Step()) verdict = Verdict{st.Text(0), st.OptionalText(1).value_or("")};
    });
    return verdict;
}

} // namespace Quorlin::Server
