#include "server/routes/ResultReportCheck.h"

#include "server/ApiEnvelope.h"
#include "services/ResultIntegrity.h"

namespace Quorlin::Server {

void ResultReportCheck::Verify(const ServerDatabase::ResultReport& r, std::string_view udid,
                               const Korvo::Game::StageMetaModel& stage) {
    if (stage.difficulty < 1 || stage.difficulty > 3) {
        throw ApiFailure(ApiStatus::Malformed, "the stage has no difficulty of 1 to 3");
    }
    // A play always has something to score; a full score of 0 would make every score a share
    // of nothing.
    if (r.fullScore <= 0) throw ApiFailure(ApiStatus::Malformed, "\"full_score\" must be above 0");
    if (r.score > r.fullScore) throw ApiFailure(ApiStatus::Malformed, "\"score\" is above \"full_score\"");
    const std::string expected =
        Korvo::Netwrok::ResultIntegrity::Rjm(r.score, r.fullScore, udid, r.clientId.value_or(""), r.sid);
    if (r.rjm != expected) throw ApiFailure(ApiStatus::Malformed, "\"rjm\" does not match the report");
}

} // namespace Quorlin::Server
