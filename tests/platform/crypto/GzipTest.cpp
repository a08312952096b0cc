/*
 * Checks gzip compression, and decompression that is told how many bytes it may produce. Good
 * streams are round-tripped, taken from the gzip tool and joined end to end. Output beyond the
 * limit raises GzipTooLargeError, and a malformed stream raises GzipError.
 */
#include "platform/crypto/Gzip.h"

#include <gtest/gtest.h>

using namespace Quorlin::Platform;

namespace {

// The same n gives the same bytes; the shifted term breaks up the 256-byte cycle that i * 31 alone
// would have.
Bytes Sample(std::size_t n) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i) {
        out[i] = static_cast<std::uint8_t>((i * 31) ^ (i >> 3));
    }
    return out;
}

TEST(GzipTest, RoundTripsAtEveryLevel) {
    const Bytes data = Sample(200000);
    for (int level : {-1, 0, 1, 9}) {
        const Bytes packed = Gzip::Compress(data, level);
        // A gzip member has a header of at least 10 bytes and an 8-byte trailer, hence 18.
        ASSERT_GE(packed.size(), 18u);
        // gzip magic, so any gzip reader (and the server's Content-Encoding path) accepts it.
        EXPECT_EQ(packed[0], 0x1f);
        EXPECT_EQ(packed[1], 0x8b);
        EXPECT_EQ(Gzip::Decompress(packed, data.size()), data) << level;
    }
    // The limit counts output bytes, so 0 is enough for an empty result.
    EXPECT_TRUE(Gzip::Decompress(Gzip::Compress(Bytes{}), 0).empty());
}

TEST(GzipTest, DecodesStreamWrittenByGzipTool) {
    // "hello\n" as written by `gzip -n`.
    const Bytes fromTool{0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0xcb, 0x48, 0xcd,
                         0xc9, 0xc9, 0xe7, 0x02, 0x00, 0x20, 0x30, 0x3a, 0x36, 0x06, 0x00, 0x00, 0x00};
    EXPECT_EQ(ToString(Gzip::Decompress(fromTool, 100)), "hello\n");
}

TEST(GzipTest, ConcatenatedMembersDecodeAsOneStream) {
    // The format allows several members in a row, so the reader must go on after the first trailer
    // and not stop at the first word.
    Bytes both = Gzip::Compress(ToBytes("first "));
    const Bytes second = Gzip::Compress(ToBytes("second"));
    both.insert(both.end(), second.begin(), second.end());
    EXPECT_EQ(ToString(Gzip::Decompress(both, 100)), "first second");
}

TEST(GzipTest, ExpansionBeyondTheLimitStops) {
    // 16 MiB of zeros compress to a few dozen KiB: the shape of a gzip bomb.
    const Bytes bomb = Gzip::Compress(Bytes(16u << 20, 0), 9);
    // Shows that the input itself is small; its output is 16 times the 1 MiB limit used next.
    ASSERT_LT(bomb.size(), 100000u);
    EXPECT_THROW(Gzip::Decompress(bomb, 1u << 20), GzipTooLargeError);
    // Exactly at the limit is fine.
    const Bytes small = Gzip::Compress(Bytes(1000, 7));
    EXPECT_EQ(Gzip::Decompress(small, 1000).size(), 1000u);
    // The output has 1000 bytes, so a limit one lower must already fail.
    EXPECT_THROW(Gzip::Decompress(small, 999), GzipTooLargeError);
}

TEST(GzipTest, MalformedStreamsThrow) {
    const Bytes good = Gzip::Compress(Sample(5000));
    // Removes the 4-byte length and one byte of the checksum, so the compressed data is complete
    // and only the trailer is short.
    Bytes truncated(good.begin(), good.end() - 5);
    Bytes badChecksum = good;
    // Makes sure that index 20, changed below, lies between the 10-byte header and the trailer.
    ASSERT_GT(badChecksum.size(), 30u);
    // The last four bytes are the length and the four before them the checksum, so this hits the
    // checksum's third byte.
    badChecksum.at(badChecksum.size() - 6) ^= 0xff; // inside the CRC-32 trailer
    Bytes trailingGarbage = good;
    // After a complete member only another member may follow, and that would start with 0x1f.
    trailingGarbage.push_back(0x42);
    Bytes damaged = good;
    damaged[20] ^= 0x5a;
    const Bytes notGzip = ToBytes("plain text, not compressed");

    struct Case {
        const char* name;
        const Bytes* data;
    };
    const Bytes empty;
    const Case cases[] = {{"empty", &empty},
                          {"truncated", &truncated},
                          {"bad checksum", &badChecksum},
                          {"trailing garbage", &trailingGarbage},
                          {"damaged", &damaged},
                          {"not gzip", &notGzip}};
    for (const auto& c : cases) {
        EXPECT_THROW(Gzip::Decompress(*c.data, 1u << 20), GzipError) << c.name;
    }
}

} // namespace
