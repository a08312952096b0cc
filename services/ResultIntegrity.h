#pragma once
// The integrity value "rjm" of a result report, computed by the game and checked by
// quorlin-server. Both sides call this one definition so the bands cannot drift apart.
//
// rjm = the decimal text of the last 12 hex digits (48 bits) of the lower-case hex MD5 of
//     decimal(score + addend) + device id + play id + stage id
// joined without separators. The addend is chosen by the band the score's share of the full
// score falls in, in whole percent (integer arithmetic, so both sides agree to the point); a
// full score that is not positive has its own addend. The value only shows that a report was
// made by the game and not changed on the way: it is no secret, since the game carries it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace Korvo::Netwrok {

class ResultIntegrity {
public:
    struct Band {
        int32_t belowPercent; // the score's share of the full score is below this (whole percent)
        int64_t addend;
    };
    // In order; the first band whose bound the share is below applies. The last bound is above
    // any share a report can have.
    static constexpr std::array<Band, 6> kBands{{
        {25, 1297},
        {50, 2591},
        {75, 3889},
        {95, 5171},
        {101, 6451},
        {INT32_MAX, 7919},
    }};
    static constexpr int64_t kNoFullScoreAddend = 911;

    // The addend for this score and full score.
    static int64_t Addend(int64_t score, int64_t fullScore);
    // The rjm value (decimal text).
    static std::string Rjm(int64_t score, int64_t fullScore, std::string_view deviceId, std::string_view playId,
                           std::string_view stageId);
};

} // namespace Korvo::Netwrok
