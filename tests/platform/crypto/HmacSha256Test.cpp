/*
 * Checks HMAC-SHA256 hex output against fixed reference digests, and the text comparison against
 * equal, differing and shorter input.
 */
#include "platform/crypto/HmacSha256.h"

#include <gtest/gtest.h>

using namespace Quorlin::Platform;

namespace {

TEST(HmacSha256Test, HexMatchesReferenceValues) {
    struct Case {
        std::string key, message, hex;
    };
    // 131 bytes exceed SHA-256's 64-byte block, so that key is replaced by its 32-byte digest,
    // while "Jefe" is zero-padded to 64.
    const Case cases[] = {
        // RFC 4231 test case 2.
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
        // RFC 4231 test case 6: a key longer than the block is hashed first.
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HmacSha256::Hex(c.key, c.message), c.hex) << c.key;
    }
}

TEST(HmacSha256Test, ConstantTimeEqualsComparesWholeText) {
    EXPECT_TRUE(HmacSha256::ConstantTimeEquals("abc", "abc"));
    EXPECT_TRUE(HmacSha256::ConstantTimeEquals("", ""));
    EXPECT_FALSE(HmacSha256::ConstantTimeEquals("abc", "abd"));
    // A matching prefix must not count as equality; the length difference alone makes the result
    // false.
    EXPECT_FALSE(HmacSha256::ConstantTimeEquals("abc", "ab"));
}

} // namespace
