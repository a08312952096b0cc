/*
 * Checks MD5 hex output for text and raw bytes, which have to agree on the same content.
 */
#include "platform/crypto/Md5.h"

#include <gtest/gtest.h>

using namespace Quorlin::Platform;

namespace {

struct DigestCase {
    std::string input;
    std::string hex;
};

// The 80-digit input does not fit one 64-byte block, so it also covers state carried into a second
// block.
TEST(Md5Test, HexMatchesReferenceDigests) {
    // Reference values from RFC 1321 plus a UTF-8 name, whose bytes (not code points) are hashed.
    const DigestCase cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"\xC3\xA9\xE5\x90\x8D.bpm", "43f97aaa664970cae1a39abecec6f297"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5::Hex(c.input), c.hex) << c.input;
        EXPECT_EQ(Md5::Hex(AsBytes(c.input)), c.hex) << c.input;
    }
}

TEST(Md5Test, BinaryInputWithZeroBytesIsHashedWhole) {
    const Bytes withZeros{0x00, 0x00, 0x61};
    EXPECT_NE(Md5::Hex(withZeros), Md5::Hex("a"));
    // The explicit length 3 is needed because a bare literal would end at its first zero byte.
    EXPECT_EQ(Md5::Hex(withZeros), Md5::Hex(std::string_view("\0\0a", 3)));
}

} // namespace
