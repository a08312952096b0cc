/*
 * Checks the HMAC-SHA-256 helper against known triples of key, message and digest, one of them
 * with a key longer than the 64-byte block.
 */
#include "platform/net/Hmac.h"

#include <gtest/gtest.h>

using Quorlin::Platform::HmacSha256Hex;

TEST(Hmac, MatchesPublishedSha256Vectors) {
    struct Case {
        std::string key, message, hex;
    };
    const Case cases[] = {
        {std::string(20, '\x0b'), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        // Keys longer than the block size are hashed first.
        {std::string(131, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"", "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const auto& c : cases) {
        // The comparison is on text, so the digest must come back as 64 lower-case hex digits
        // without separators.
        EXPECT_EQ(HmacSha256Hex(c.key, c.message), c.hex) << c.message;
    }
}
