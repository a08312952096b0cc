/*
 * Checks signing and verifying of a device id, a time and a constant, and the UTF-16 length count.
 * A signature is 72 characters long and begins with the salt as eight lower-case hex digits, so
 * Verify can take the salt from the text and needs only the other values.
 */
#include "platform/net/RequestSignature.h"

#include <gtest/gtest.h>

using Quorlin::Platform::RequestSignature;

TEST(RequestSignature, SignsWithTheSaltUpFrontAndVerifiesOnlyTheSameValues) {
    const std::string jms = RequestSignature::Sign(0xBEEF, "dev-1", 5, 1700000000000, 99);
    ASSERT_EQ(jms.size(), 72u);
    EXPECT_EQ(jms.substr(0, 8), "0000beef");
    EXPECT_TRUE(RequestSignature::Verify(jms, "dev-1", 1700000000000, 99));

    struct Case {
        std::string name, jms, u;
        int64_t t, st;
    };
    std::string flipped = jms;
    // Index 40 lies behind the eight salt digits. The new digit must differ from the old one, so a
    // 0 becomes 1 and anything else becomes 0.
    flipped[40] = flipped[40] == '0' ? '1' : '0';
    std::string otherSalt = jms;
    otherSalt[7] = 'e';
    const Case rejected[] = {
        {"device id", jms, "dev-2", 1700000000000, 99},
        {"server time", jms, "dev-1", 1700000000001, 99},
        {"constant", jms, "dev-1", 1700000000000, 98},
        {"digest bit", flipped, "dev-1", 1700000000000, 99},
        {"salt", otherSalt, "dev-1", 1700000000000, 99},
        {"truncated", jms.substr(0, 71), "dev-1", 1700000000000, 99},
        {"upper-case hex", "0000BEEF" + jms.substr(8), "dev-1", 1700000000000, 99},
        {"empty", "", "dev-1", 1700000000000, 99},
    };
    for (const auto& c : rejected)
        EXPECT_FALSE(RequestSignature::Verify(c.jms, c.u, c.t, c.st)) << c.name;
}

TEST(RequestSignature, LengthCountsUtf16CodeUnits) {
    // The literal with the stray byte is split because a b directly after \xFF would be read as
    // part of the hex escape.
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
