/*
 * Checks percent-encoding and its two decoders: on a malformed escape the strict one returns no
 * value, while the lenient one keeps the text as it stands.
 */
#include "platform/core/PercentEncoding.h"

#include <gtest/gtest.h>

using namespace Quorlin::Platform;

TEST(PercentEncoding, EncodesAllButUnreservedAndDecodesBothWays) {
    // Encoding works on bytes, so é, which is C3 A9 in UTF-8, becomes two escapes.
    EXPECT_EQ(PercentEncode("Pixel 7 & co=1/é~"), "Pixel%207%20%26%20co%3D1%2F%C3%A9~");
    struct Row {
        const char* in;
        std::optional<std::string> strict;
        std::string lenient;
    };
    const Row rows[] = {
        {"a%20b", "a b", "a b"},
        {"%41%6a", "Aj", "Aj"},
        {"100%", std::nullopt, "100%"},
        {"%4", std::nullopt, "%4"},
        {"%zz1", std::nullopt, "%zz1"},
        {"plain", "plain", "plain"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(PercentDecodeStrict(r.in), r.strict) << r.in;
        EXPECT_EQ(PercentDecodeLenient(r.in), r.lenient) << r.in;
    }
    const std::string odd = "a&b=c d/é";
    EXPECT_EQ(PercentDecodeStrict(PercentEncode(odd)), odd);
}
