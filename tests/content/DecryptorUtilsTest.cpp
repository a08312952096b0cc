/*
 * Checks the encryption of content files, whose key depends on the file's own name, so a file
 * opens only under the name it was encrypted with. Fixed samples pin the format in both
 * directions, round trips cover the lengths around a block, and damaged input must raise
 * CryptoError. The last test repeats the work through the asynchronous calls, which need a running
 * backend to deliver their results.
 */
#include "content/fetch/DecryptorUtils.h"
#include "platform/crypto/CryptoError.h"

#include <gtest/gtest.h>

using namespace Korvo::Game;
using Quorlin::Platform::Bytes;
using Quorlin::Platform::CryptoError;
using Quorlin::Platform::ToBytes;

namespace {

// Produced independently of this code (a script with an MD5 library and the openssl command line's
// aes-256-ecb): the content format as the content store serves it.
const Bytes KnownBeatmapFile{0xed, 0x2f, 0xc7, 0xc7, 0x06, 0x5b, 0xe0, 0xdc,
                             0x7a, 0x7a, 0xf5, 0x09, 0x00, 0x0a, 0x0a, 0x5c}; // "s-1.bpm", {"bpm":120}
// "曲 1.bpmd" (a non-ASCII name: MD5 of its UTF-8 bytes, '?' in the byte sum), bytes 0..39.
const Bytes KnownMusicFile{0x5e, 0xac, 0xd0, 0x56, 0x73, 0xf2, 0xa9, 0x61, 0x54, 0x44, 0x54, 0xbf,
                           0xcd, 0x52, 0x42, 0x41, 0x6a, 0x40, 0x6f, 0x3f, 0x3b, 0x43, 0x93, 0xb4,
                           0xcb, 0x2b, 0x77, 0xa7, 0x83, 0xbe, 0x0f, 0x88, 0x80, 0x19, 0x61, 0xe7,
                           0x88, 0xea, 0x9d, 0xfd, 0xdf, 0xcf, 0x57, 0x48, 0x0c, 0x9d, 0x39, 0x43};
// The UTF-8 bytes are written as escapes; the space after \xB2 ends the last one, which would
// otherwise swallow any hex digit that followed.
const char* const MusicName = "\xE6\x9B\xB2 1.bpmd";

// The values wrap at 256, so byte 256 is 0 again.
Bytes Counting(std::size_t n) {
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<std::uint8_t>(i);
    return out;
}

TEST(DecryptorUtilsTest, DecryptsKnownFiles) {
    EXPECT_EQ(DecryptorUtils::DecryptorToString("s-1.bpm", KnownBeatmapFile), "{\"bpm\":120}");
    EXPECT_EQ(DecryptorUtils::Decryptor(MusicName, KnownMusicFile), Counting(40));
}

// Padding fills up the last 16-byte block: the 11 bytes of text become 16, the 40 bytes of music
// become 48.
TEST(DecryptorUtilsTest, EncryptorProducesTheKnownFiles) {
    EXPECT_EQ(DecryptorUtils::Encryptor("s-1.bpm", ToBytes("{\"bpm\":120}")), KnownBeatmapFile);
    EXPECT_EQ(DecryptorUtils::Encryptor(MusicName, Counting(40)), KnownMusicFile);
}

TEST(DecryptorUtilsTest, KeyPartsFollowTheName) {
    EXPECT_EQ(DecryptorUtils::GetMD5Hash("s-1.bpm"), "cbb2cab47b9cd9ba7d32bf1140f1a0d7");
    struct Case {
        const char* name;
        unsigned expected;
    };
    // The expected value is the low byte of the sum of the characters. For "s-1.bpm" that is 115 +
    // 45 + 49 + 46 + 98 + 112 + 109 = 574, or 0x23e, which leaves 0x3e.
    const Case cases[] = {
        {"s-1.bpm", 0x3e},
        {"", 0},
        {"\xE6\x9B\xB2 1.bpmd", 0x61},                                   // one '?' for the three-byte character
        {"\xF0\x9F\x8E\xB5.bpm", (63u + '.' + 'b' + 'p' + 'm') & 0xffu}, // one '?' for a four-byte one
        {"\xFF\xFEz", (63u + 63u + 'z') & 0xffu},                        // undecodable bytes: '?' each
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecryptorUtils::XorByteFor(c.name), c.expected) << c.name;
    }
}

TEST(DecryptorUtilsTest, RoundTripsAnyLength) {
    // The small lengths sit on either side of a block boundary. Length 0 has to come back too,
    // although an empty file is refused in the next test, so encrypting nothing still produces a
    // padding block.
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 4096u, 100001u}) {
        const Bytes plain = Counting(n);
        const Bytes file = DecryptorUtils::Encryptor("stage-42.bpmd", plain);
        EXPECT_EQ(DecryptorUtils::Decryptor("stage-42.bpmd", file), plain) << n;
    }
}

TEST(DecryptorUtilsTest, WrongNameOrDamagedDataFailsWithAPaddingError) {
    const Bytes file = DecryptorUtils::Encryptor("stage-42.bpm", ToBytes(std::string(200, 'x')));
    Bytes lastBlockDamaged = file;
    // Flips one bit in the final block, the one that holds the padding.
    lastBlockDamaged.back() ^= 0x01;
    // Three bytes fewer leave a length that is not a multiple of 16.
    const Bytes truncated(file.begin(), file.end() - 3);
    const Bytes empty;

    struct Case {
        const char* what;
        const char* name;
        const Bytes* data;
    };
    // A wrong name leads to another key and shows up as bad padding. Garbage can end in valid
    // padding by chance, so new sample names or text may need another pick; with fixed inputs the
    // outcome is the same on every run.
    const Case cases[] = {
        {"renamed file", "stage-43.bpm", &file},
        {"other extension", "stage-42.bpmd", &file},
        {"damaged last block", "stage-42.bpm", &lastBlockDamaged},
        {"truncated", "stage-42.bpm", &truncated},
        {"empty", "stage-42.bpm", &empty},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(DecryptorUtils::Decryptor(c.name, *c.data), CryptoError) << c.what;
        EXPECT_THROW(DecryptorUtils::DecryptorToString(c.name, *c.data), CryptoError) << c.what;
    }
}

TEST(DecryptorUtilsTest, DecryptorToStringAlwaysGivesValidUtf8) {
    const std::string text = "{\"title\":\"\xE5\xA4\x9C\"}";
    EXPECT_EQ(DecryptorUtils::DecryptorToString("a.bpm", DecryptorUtils::Encryptor("a.bpm", ToBytes(text))), text);
    // 0xC3 opens a two-byte character but a quote follows, and 0xFF never occurs in UTF-8. Each
    // becomes one U+FFFD, the bytes EF BF BD, and the quote survives.
    const Bytes broken{'[', 0xC3, '"', 0xFF, ']'};
    EXPECT_EQ(DecryptorUtils::DecryptorToString("a.bpm", DecryptorUtils::Encryptor("a.bpm", broken)),
              "[\xEF\xBF\xBD\"\xEF\xBF\xBD]");
}

TEST(DecryptorUtilsTest, RawAesWithoutPaddingNeedsWholeBlocks) {
    // The key is the hash as hex text, whose 32 characters are the 256 bits AES-256 needs.
    const Bytes key = ToBytes(DecryptorUtils::GetMD5Hash("k"));
    const Bytes block = Counting(32);
    const Bytes sealed = DecryptorUtils::EncryptedAES256Data(block, key, CipherMode::ECB, PaddingMode::None);
    // Without padding the size stays the same, where a padded result would be longer than 32.
    EXPECT_EQ(sealed.size(), 32u);
    EXPECT_EQ(DecryptorUtils::DecryptedAES256Data(sealed, key, CipherMode::ECB, PaddingMode::None), block);
    // 20 bytes are one block and a quarter, which cannot be decrypted.
    EXPECT_THROW(DecryptorUtils::DecryptedAES256Data(Counting(20), key, CipherMode::ECB, PaddingMode::None),
                 CryptoError);
}

} // namespace

#include "platform/backends/headless/HeadlessBackend.h"
#include "platform/core/MainThreadDispatcher.h"

namespace {

// The async pair does the work on a worker and hands the same result, or the padding error, back
// on the main thread one frame later.
TEST(DecryptorUtilsAsyncTest, MatchesTheSynchronousCallsAndRaisesTheirErrors) {
    Quorlin::Platform::HeadlessBackend backend{60.0};
    const Bytes plain = ToBytes("{\"bpm\":120,\"actions\":[]}");
    const Bytes file = DecryptorUtils::Encryptor("s-1.bpm", plain);

    auto bytes = DecryptorUtils::DecryptorAsync("s-1.bpm", file);
    auto text = DecryptorUtils::DecryptorToStringAsync("s-1.bpm", file);
    auto wrong = DecryptorUtils::DecryptorToStringAsync("s-2.bpm", file);
    // No frame has run yet, so the result cannot have reached the main thread.
    EXPECT_FALSE(bytes.IsDone());
    backend.RunFrames(2);
    // The failing call counts as done as well; its error is kept in the task and thrown when
    // Result is read.
    ASSERT_TRUE(bytes.IsDone() && text.IsDone() && wrong.IsDone());
    EXPECT_EQ(bytes.Result(), plain);
    EXPECT_EQ(text.Result(), "{\"bpm\":120,\"actions\":[]}");
    EXPECT_THROW(wrong.Result(), CryptoError);
}

} // namespace
