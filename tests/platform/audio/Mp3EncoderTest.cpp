#include "platform/audio/Mp3Encoder.h"

#include <gtest/gtest.h>

#include "AudioFixtures.h"

namespace Quorlin::Platform {
namespace {

TEST(Mp3Encoder, SameInputGivesTheSameBytes) {
    const auto pcm = Fixtures::Sine(44100, 2, 1.0, 440.0, 660.0);
    const auto a = Mp3Encoder::Encode(pcm, 44100, 2);
    const auto b = Mp3Encoder::Encode(pcm, 44100, 2);
    EXPECT_EQ(a, b);
    // 128 kbit/s for one second, give or take the Info frame and the encoder's padding.
    EXPECT_NEAR(static_cast<double>(a.size()), 16000.0, 2500.0);
    // The stream starts with a frame sync, not an empty placeholder.
    ASSERT_GE(a.size(), 2u);
    EXPECT_EQ(a[0], 0xFF);
    EXPECT_EQ(a[1] & 0xE0, 0xE0);
}

TEST(Mp3Encoder, RefusesWhatMp3CannotCarry) {
    const auto pcm = Fixtures::Sine(44100, 2, 0.1);
    EXPECT_THROW(Mp3Encoder::Encode(pcm, 44100, 3), Mp3EncodeError);
    EXPECT_THROW(Mp3Encoder::Encode(std::span(pcm).first(pcm.size() - 1), 44100, 2), Mp3EncodeError);
    EXPECT_THROW(Mp3Encoder::Encode(pcm, 12345, 2), Mp3EncodeError);
}

} // namespace
} // namespace Quorlin::Platform
