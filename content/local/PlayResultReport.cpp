/*
 * Builds the JSON report of one play from its result summary and hands it to the outbox. Report
 * checks that the play counts and has an id, lets Body assemble the members, and passes on the
 * outbox's answer as its own. No state is kept between calls.
 */
#include "content/local/PlayResultReport.h"

#include "content/hub/BeginnerGuiderHelper.h"
#include "platform/core/Log.h"
#include "platform/crypto/Base64.h"
#include "services/ResultReportOutbox.h"

namespace Korvo::Game {

bool PlayResultReport::IsReported(const ResultSummary& summary) {
    return !summary.sid.empty() && summary.sid != BeginnerGuiderHelper::SID && summary.maxScore > 0;
}

nlohmann::ordered_json PlayResultReport::Body(const ResultSummary& s, const std::string& clientId,
                                              const std::vector<std::string>& raids,
                                              const Quorlin::Platform::Bytes& gzippedReplay) {
    nlohmann::ordered_json body{{"client_id", clientId}, {"sid", s.sid},
                                {"aid", s.aid},          {"progress", s.progress},
                                {"score", s.score},      {"perfect", s.perfect},
                                {"great", s.great},      {"good", s.good},
                                {"miss", s.miss},        {"has_full_combo", s.allCombo},
                                {"blood", s.blood},      {"full_score", s.maxScore}};
    if (!raids.empty()) body["raids"] = raids;
    // The size is worked out before encoding, so an oversized replay costs no encoding. Base64
    // turns 3 bytes into 4 characters, so the cap of 983040 characters admits up to 737280 gzipped
    // bytes; one byte more and the report goes without its "replay" member. An empty replay is
    // left out without a warning.
    if (!gzippedReplay.empty() &&
        Quorlin::Platform::Base64::EncodedSize(gzippedReplay.size()) <= kMaxReplayTextBytes) {
        body["replay"] = Quorlin::Platform::Base64::Encode(gzippedReplay);
    } else if (!gzippedReplay.empty()) {
        Quorlin::Platform::Log::Warning("PlayResultReport >> the replay of play " + clientId +
                                        " is too large to send; its result cannot be verified");
    }
    return body;
}

bool PlayResultReport::Report(const ResultSummary& summary, const std::string& clientId,
                              const std::vector<std::string>& raids, const Quorlin::Platform::Bytes& gzippedReplay) {
    if (!IsReported(summary) || clientId.empty()) return false;
    return ResultReportOutbox::Instance().Keep(Body(summary, clientId, raids, gzippedReplay));
}

} // namespace Korvo::Game
