#pragma once
// The result report of one play as the server takes it ("/quorlin/result/report"), handed to the
// outbox that keeps it on disk until the server has it (services/ResultReportOutbox). Called
// when a play ends by finishing or by running out of blood, before anything else can end the
// app: the report is on disk before the interstitial or the result screen comes.
//
// The play's replay goes along ("replay": base64 of the gzip'd replay file) so that the server
// can verify the result; a replay larger than kMaxReplayTextBytes once encoded is left out (the
// report is sent without it and cannot be verified, so it does not count for the best).
//
// Not reported: the tutorial (a pseudo-stage the server has no record of) and a play with
// nothing to score (a full score of 0), which the server would refuse.
#include "platform/crypto/Bytes.h"
#include "playroom/rules/ResultSummary.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace Korvo::Game {

class PlayResultReport {
public:
    // The encoded replay stays well within the server's 1 MiB body cap, with room for the
    // report's other members.
    static constexpr std::size_t kMaxReplayTextBytes = 960 * 1024;

    static bool IsReported(const ResultSummary& summary);

    // The body, keys in the order the server documents; "raids" (the suggested songs' ids)
    // only when there are any; "replay" when `gzippedReplay` is given and within the cap.
    static nlohmann::ordered_json Body(const ResultSummary& summary, const std::string& clientId,
                                       const std::vector<std::string>& raids = {},
                                       const Quorlin::Platform::Bytes& gzippedReplay = {});

    // Keeps the report of the play `clientId` and starts sending it. False when the play is not
    // reported or the report could not be kept.
    static bool Report(const ResultSummary& summary, const std::string& clientId,
                       const std::vector<std::string>& raids = {}, const Quorlin::Platform::Bytes& gzippedReplay = {});
};

} // namespace Korvo::Game
