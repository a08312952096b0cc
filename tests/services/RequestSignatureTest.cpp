#include "services/RequestSignature.h"

#include "platform/crypto/HmacSha256.h"

#include <gtest/gtest.h>

using Korvo::Netwrok::RequestSignature;

TEST(RequestSignature, SaltUpFrontThenTheDigestOfTheFiveValues) {
    const std::string jms = RequestSignature::Sign(0xBEEF, "dev-1", 5, 1700000000000, 99);
    ASSERT_EQ(jms.size(), 72u);
    EXPECT_EQ(jms.substr(0, 8), "0000beef");
    // The documented construction, spelled out independently of the implementation.
    EXPECT_EQ(jms.substr(8), Quorlin::Platform::HmacSha256::Hex("99", "48879\ndev-1\n5\n1700000000000\n99"));
}

TEST(RequestSignature, VerifiesOnlyTheValuesItWasMadeFor) {
    const std::string jms = RequestSignature::Sign(0xBEEF, "dev-1", 5, 1700000000000, 99);
    EXPECT_TRUE(RequestSignature::Verify(jms, "dev-1", 1700000000000, 99));

    std::string flipped = jms;
    flipped[40] = flipped[40] == '0' ? '1' : '0';
    std::string otherSalt = jms;
    otherSalt[7] = 'e';
    struct Case {
        const char* name;
        std::string jms;
        std::string u;
        int64_t t, st;
    };
    const Case rejected[] = {
        {"other device id", jms, "dev-2", 1700000000000, 99},
        {"no device id", jms, "", 1700000000000, 99},
        {"other time", jms, "dev-1", 1700000000001, 99},
        {"other constant", jms, "dev-1", 1700000000000, 98},
        {"digest changed", flipped, "dev-1", 1700000000000, 99},
        {"salt changed", otherSalt, "dev-1", 1700000000000, 99},
        {"truncated", jms.substr(0, 71), "dev-1", 1700000000000, 99},
        {"extended", jms + "0", "dev-1", 1700000000000, 99},
        {"upper-case salt", "0000BEEF" + jms.substr(8), "dev-1", 1700000000000, 99},
        {"empty", "", "dev-1", 1700000000000, 99},
    };
    for (const auto& c : rejected)
        EXPECT_FALSE(RequestSignature::Verify(c.jms, c.u, c.t, c.st)) << c.name;
}

TEST(RequestSignature, EmptyDeviceIdBeforeTheFirstFetchStillSigns) {
    const std::string jms = RequestSignature::Sign(7, "", 0, 1, RequestSignature::kDefaultSignatureConstant);
    ASSERT_EQ(jms.size(), 72u);
    EXPECT_TRUE(RequestSignature::Verify(jms, "", 1, RequestSignature::kDefaultSignatureConstant));
}

TEST(RequestSignature, LengthCountsUtf16CodeUnits) {
    const std::pair<std::string, int32_t> cases[] = {
        {"", 0},
        {"abc", 3},
        {"d\xC3\xA9v", 3},               // é: one unit
        {"\xE6\x97\xA5\xE6\x9C\xAC", 2}, // two CJK characters
        {"\xF0\x9F\x98\x80", 2},         // an emoji: a surrogate pair
        {"a\xFF"
         "b",
         3},             // a stray byte counts once
        {"\xE6\x97", 2}, // a cut-off sequence: byte by byte
    };
    for (const auto& [text, units] : cases)
        EXPECT_EQ(RequestSignature::Utf16Length(text), units) << text;
}
