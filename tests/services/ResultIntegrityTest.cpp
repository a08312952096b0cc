// The integrity value of result reports: one definition for the game and the server.
#include "services/ResultIntegrity.h"
#include "platform/crypto/Md5.h"

#include <gtest/gtest.h>

using Korvo::Netwrok::ResultIntegrity;

TEST(ResultIntegrity, TheShareOfTheFullScoreChoosesTheAddendAtTheBandEdges) {
    struct Case {
        int64_t score;
        int64_t full;
        int64_t addend;
    };
    const Case cases[] = {
        {0, 300, 1297},
        {74, 300, 1297},
        {75, 300, 2591},
        {149, 300, 2591},
        {150, 300, 3889},
        {224, 300, 3889},
        {225, 300, 5171},
        {284, 300, 5171},
        {285, 300, 6451},
        {300, 300, 6451},
        {302, 300, 6451},
        {303, 300, 7919},
        {5, 0, 911},
        {5, -3, 911},
        // In 64 bits the share of two 32-bit values cannot overflow.
        {2147483647, 2147483647, 6451},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ResultIntegrity::Addend(c.score, c.full), c.addend) << c.score << "/" << c.full;
}

TEST(ResultIntegrity, TheValueIsTheLow48BitsOfTheDigestOfScoreDeviceAndPlay) {
    // 120 of 300 is 40 %: addend 2591, so the text is "2711" + device + play + stage.
    const std::string digest = Quorlin::Platform::Md5::Hex(std::string_view("2711dev-1play-1s1e"));
    const uint64_t expected = std::stoull(digest.substr(20), nullptr, 16);
    EXPECT_EQ(ResultIntegrity::Rjm(120, 300, "dev-1", "play-1", "s1e"), std::to_string(expected));
    EXPECT_LT(expected, uint64_t{1} << 48);
    // Each input changes it; the full score through the band it puts the score in.
    const std::string base = ResultIntegrity::Rjm(120, 300, "dev-1", "play-1", "s1e");
    for (const std::string& other : {ResultIntegrity::Rjm(121, 300, "dev-1", "play-1", "s1e"),
                                     ResultIntegrity::Rjm(120, 600, "dev-1", "play-1", "s1e"),
                                     ResultIntegrity::Rjm(120, 300, "dev-2", "play-1", "s1e"),
                                     ResultIntegrity::Rjm(120, 300, "dev-1", "play-2", "s1e"),
                                     ResultIntegrity::Rjm(120, 300, "dev-1", "play-1", "s1h")})
        EXPECT_NE(other, base);
}
