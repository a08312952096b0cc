/*
 * Computes the check value of a result: Addend picks a number by the score's share, and Rjm hashes
 * the adjusted score with the ids and keeps 48 bits.
 */
#include "services/ResultIntegrity.h"

#include "platform/crypto/Md5.h"

namespace Korvo::Netwrok {

int64_t ResultIntegrity::Addend(int64_t score, int64_t fullScore) {
    if (fullScore <= 0) return kNoFullScoreAddend;
    // Both values are 32-bit on the wire; in 64 bits the product cannot overflow.
    const int64_t percent = score * 100 / fullScore;
    // A share equal to a bound belongs to the next band: 45 of 60 is 75 percent, so the addend is
    // 5171.
    for (const Band& band : kBands)
        if (percent < band.belowPercent) return band.addend;
    return kBands.back().addend;
}

std::string ResultIntegrity::Rjm(int64_t score, int64_t fullScore, std::string_view deviceId, std::string_view playId,
                                 std::string_view stageId) {
    std::string text = std::to_string(score + Addend(score, fullScore));
    text.append(deviceId).append(playId).append(stageId);
    const std::string hex = Quorlin::Platform::Md5::Hex(std::string_view(text));
    return std::to_string(std::stoull(hex.substr(hex.size() - 12), nullptr, 16));
}

} // namespace Korvo::Netwrok
