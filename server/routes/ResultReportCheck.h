#pragma once
// What a result report must be before the server keeps it: a stage of one of the three
// difficulties, a full score above 0 that the score does not pass, and the integrity value
// "rjm" the game computes over the score, the device, the play and the stage
// (services/ResultIntegrity). A report that fails is refused with 400 and stored nowhere.
#include "content/records/StageMetaModel.h"
#include "server/ServerDatabase.h"

#include <string_view>

namespace Quorlin::Server {

class ResultReportCheck {
public:
    // Throws ApiFailure (Malformed) naming what is wrong.
    static void Verify(const ServerDatabase::ResultReport& report, std::string_view udid,
                       const Korvo::Game::StageMetaModel& stage);
};

} // namespace Quorlin::Server
