/*
 * Checks AES-256 in ECB mode, with PKCS#7 padding (the default) and without it. Turning the
 * padding off lets the tests look at the raw pad bytes, or craft them, and then see that the
 * padded calls produce, strip or reject them.
 */
#include "platform/crypto/Aes256Ecb.h"
#include "platform/crypto/CryptoError.h"

#include <gtest/gtest.h>

using namespace Quorlin::Platform;

namespace {

// Needs full pairs of digits, so an odd last one is ignored: abc gives the single byte ab.
Bytes FromHex(std::string_view hex) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<std::uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return out;
}

class Aes256EcbTest : public ::testing::Test {
protected:
    const Bytes key = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
};

TEST_F(Aes256EcbTest, MatchesTheFipsVectorWithoutPadding) {
    const Bytes plain = FromHex("00112233445566778899aabbccddeeff");
    const Bytes cipher = Aes256Ecb::Encrypt(plain, key, false);
    EXPECT_EQ(cipher, FromHex("8ea2b7ca516745bfeafc49904b496089"));
    EXPECT_EQ(Aes256Ecb::Decrypt(cipher, key, false), plain);
}

TEST_F(Aes256EcbTest, Pkcs7PadsEveryLengthAndRoundTrips) {
    for (std::size_t length : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 1000u}) {
        Bytes plain(length);
        for (std::size_t i = 0; i < length; ++i) {
            // The values wrap at 256: index 37 gives 259, stored as 3.
            plain[i] = static_cast<std::uint8_t>(i * 7);
        }
        const Bytes cipher = Aes256Ecb::Encrypt(plain, key);
        // A whole block of padding is added when the input already fills its blocks.
        EXPECT_EQ(cipher.size(), (length / 16 + 1) * 16) << length;
        // Decrypting without padding leaves the pad bytes in place. For 17 bytes the cipher text
        // has 32 and ends in 15; for 16 bytes a whole block of 16s follows.
        const Bytes raw = Aes256Ecb::Decrypt(cipher, key, false);
        const std::uint8_t pad = static_cast<std::uint8_t>(16 - length % 16);
        EXPECT_EQ(raw.back(), pad) << length;
        EXPECT_EQ(Aes256Ecb::Decrypt(cipher, key), plain) << length;
    }
}

TEST_F(Aes256EcbTest, BadPaddingThrows) {
    // Last plain blocks whose PKCS#7 padding is invalid: pad value 0, a value above 16, and a pad
    // of 2 whose other pad byte disagrees.
    const char* lastBlocks[] = {
        "00000000000000000000000000000000",
        "00000000000000000000000000000011",
        "00000000000000000000000000000102",
    };
    for (const char* hex : lastBlocks) {
        // Encrypted without padding, so the padded decryption meets exactly this block. The second
        // one ends in 0x11, which is 17, one more than the largest pad.
        const Bytes cipher = Aes256Ecb::Encrypt(FromHex(hex), key, false);
        EXPECT_THROW(Aes256Ecb::Decrypt(cipher, key), CryptoError) << hex;
    }
}

TEST_F(Aes256EcbTest, WrongKeyFailsInsteadOfReturningGarbage) {
    const Bytes cipher = Aes256Ecb::Encrypt(ToBytes("{\"bpm\":120}"), key);
    Bytes otherKey = key;
    // One changed key bit garbles the block, and the error comes from its padding no longer being
    // valid. Key and text are fixed, so the outcome is the same on every run.
    otherKey[0] ^= 0x01;
    EXPECT_THROW(Aes256Ecb::Decrypt(cipher, otherKey), CryptoError);
}

TEST_F(Aes256EcbTest, BadLengthsAndKeySizesThrow) {
    // Padded cipher text has at least one block, so empty input is an error here, while the
    // unpadded call at the end accepts it.
    EXPECT_THROW(Aes256Ecb::Decrypt(Bytes{}, key), CryptoError);
    EXPECT_THROW(Aes256Ecb::Decrypt(Bytes(15), key), CryptoError);
    EXPECT_THROW(Aes256Ecb::Decrypt(Bytes(33), key), CryptoError);
    // Without padding the input must fill its blocks, and the key must have exactly 32 bytes in
    // either mode.
    EXPECT_THROW(Aes256Ecb::Encrypt(Bytes(15), key, false), CryptoError);
    EXPECT_THROW(Aes256Ecb::Encrypt(Bytes(16), Bytes(16)), CryptoError);
    EXPECT_THROW(Aes256Ecb::Decrypt(Bytes(16), Bytes(31)), CryptoError);
    EXPECT_TRUE(Aes256Ecb::Decrypt(Bytes{}, key, false).empty());
}

} // namespace
