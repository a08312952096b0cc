#include "platform/audio/Mp3Decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "AudioFixtures.h"
#include "platform/audio/Mp3Encoder.h"

namespace Quorlin::Platform {
namespace {

struct RoundTripCase {
    int rate;
    int channels;
    double seconds;
};

class Mp3RoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

// The clip keeps the stream's rate and channel count and, thanks to the Info header's delay and
// padding, exactly the number of frames that went into the encoder.
TEST_P(Mp3RoundTrip, DecodesToTheEncodedLengthRateAndChannels) {
    const auto c = GetParam();
    const auto pcm = Fixtures::Sine(c.rate, c.channels, c.seconds);
    const auto mp3 = Mp3Encoder::Encode(pcm, c.rate, c.channels);

    const auto clip = Mp3Decoder::DecodeMemory(mp3, "song.mp3");

    EXPECT_EQ(clip->SampleRate(), c.rate);
    EXPECT_EQ(clip->Channels(), c.channels);
    EXPECT_EQ(clip->Samples(), static_cast<int64_t>(pcm.size()) / c.channels);
    EXPECT_NEAR(clip->Length(), c.seconds, 1e-4);
    EXPECT_EQ(clip->Name(), "song.mp3");
}

INSTANTIATE_TEST_SUITE_P(Formats, Mp3RoundTrip,
                         ::testing::Values(RoundTripCase{44100, 2, 3.0}, RoundTripCase{48000, 1, 1.5},
                                           RoundTripCase{32000, 2, 2.25}, RoundTripCase{22050, 1, 0.75}));

TEST(Mp3Decoder, KeepsChannelsApartAndTheSignalLevel) {
    // Left a 440 Hz sine at half scale (RMS 0.354), right silent.
    const auto mp3 = Fixtures::SineMp3(44100, 2, 2.0, 440.0, 0.0);
    const auto clip = Mp3Decoder::DecodeMemory(mp3);
    EXPECT_NEAR(Fixtures::Rms(clip->Data(), 2, 0), 0.354, 0.02);
    EXPECT_LT(Fixtures::Rms(clip->Data(), 2, 1), 0.01);
}

TEST(Mp3Decoder, ReportsProgressUpToOne) {
    const auto mp3 = Fixtures::SineMp3(44100, 2, 2.0);
    std::vector<float> seen;
    Mp3Decoder::DecodeMemory(mp3, {}, {}, [&](float p) { seen.push_back(p); });
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_FLOAT_EQ(seen.back(), 1.0f);
}

std::vector<uint8_t> Bytes(std::string_view text, size_t repeat) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i < repeat; ++i)
        out.insert(out.end(), text.begin(), text.end());
    return out;
}

// Everything a broken or foreign file can look like ends in an error to the caller.
TEST(Mp3Decoder, RejectsInputThatIsNotAWholeMp3Stream) {
    const auto mp3 = Fixtures::SineMp3(44100, 2, 3.0);
    // The first frame is the Info header; without it the decoder cannot know the length and
    // must spot a cut-off by the partial frame at the end.
    const size_t infoFrame = 417;
    const std::vector<uint8_t> noInfo(mp3.begin() + infoFrame, mp3.end());
    std::mt19937 random(7);
    std::vector<uint8_t> noise(200000);
    for (auto& b : noise)
        b = static_cast<uint8_t>(random());
    auto corrupt = mp3;
    for (size_t i = corrupt.size() / 3; i < corrupt.size() / 3 + 4000; ++i)
        corrupt[i] = static_cast<uint8_t>(random());
    const auto pcm = Fixtures::Sine(44100, 2, 1.0);
    std::vector<uint8_t> wav = Bytes("RIFF\x24\x00\x00\x00WAVEfmt ", 1);
    wav.insert(wav.end(), reinterpret_cast<const uint8_t*>(pcm.data()),
               reinterpret_cast<const uint8_t*>(pcm.data() + pcm.size()));

    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", Bytes("this is not music at all\n", 400)},
        {"silence bytes", std::vector<uint8_t>(100000, 0)},
        {"random bytes", noise},
        {"wave file", wav},
        {"first half", std::vector<uint8_t>(mp3.begin(), mp3.begin() + static_cast<long>(mp3.size() / 2))},
        {"last bytes missing", std::vector<uint8_t>(mp3.begin(), mp3.end() - 100)},
        {"only the header", std::vector<uint8_t>(mp3.begin(), mp3.begin() + 300)},
        {"no Info header, last bytes missing", std::vector<uint8_t>(noInfo.begin(), noInfo.end() - 100)},
        {"garbage in the middle", corrupt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(Mp3Decoder::DecodeMemory(c.bytes, c.what), Mp3DecodeError);
    }
}

TEST(Mp3Decoder, AcceptsAStreamWithoutInfoHeaderAndTrailingTag) {
    auto mp3 = Fixtures::SineMp3(44100, 2, 1.0);
    std::vector<uint8_t> plain(mp3.begin() + 417, mp3.end());
    // An ID3v1 tag is 128 bytes starting with "TAG" after the last frame.
    std::vector<uint8_t> tag(128, ' ');
    tag[0] = 'T', tag[1] = 'A', tag[2] = 'G';
    plain.insert(plain.end(), tag.begin(), tag.end());
    const auto clip = Mp3Decoder::DecodeMemory(plain);
    EXPECT_NEAR(clip->Length(), 1.0, 0.06);
}

TEST(Mp3Decoder, RefusesInputAndOutputOverTheLimits) {
    const auto mp3 = Fixtures::SineMp3(44100, 2, 2.0);
    Mp3DecodeLimits small;
    small.maxInputBytes = mp3.size() - 1;
    EXPECT_THROW(Mp3Decoder::DecodeMemory(mp3, {}, small), Mp3DecodeError);

    Mp3DecodeLimits shortSongs;
    shortSongs.maxSeconds = 1.0;
    EXPECT_THROW(Mp3Decoder::DecodeMemory(mp3, {}, shortSongs), Mp3DecodeError);

    // Without an Info header the length is only known by decoding; the limit still holds.
    const std::vector<uint8_t> noInfo(mp3.begin() + 417, mp3.end());
    EXPECT_THROW(Mp3Decoder::DecodeMemory(noInfo, {}, shortSongs), Mp3DecodeError);
}

TEST(Mp3Decoder, DecodeFileFailsCleanlyForMissingAndOversizedFiles) {
    const auto dir = std::filesystem::path(::testing::TempDir()) / "mp3decoder";
    std::filesystem::create_directories(dir);
    EXPECT_THROW(Mp3Decoder::DecodeFile((dir / "missing.mp3").string()), Mp3DecodeError);

    const auto mp3 = Fixtures::SineMp3(44100, 1, 1.0);
    const auto path = (dir / "song.mp3").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(mp3.data()), static_cast<std::streamsize>(mp3.size()));
    EXPECT_EQ(Mp3Decoder::DecodeFile(path)->Channels(), 1);
    Mp3DecodeLimits small;
    small.maxInputBytes = 1000;
    EXPECT_THROW(Mp3Decoder::DecodeFile(path, small), Mp3DecodeError);
}

} // namespace
} // namespace Quorlin::Platform
